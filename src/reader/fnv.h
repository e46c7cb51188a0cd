#pragma once

#include <cstdint>
#include <string_view>

namespace sablorin {

inline constexpr uint64_t kFnvOffset = 14695981039346656037ULL;

/** FNV-1a of the bytes, going on from `hash` (the hash of the bytes before them). */
constexpr uint64_t Fnv1a(std::string_view bytes, uint64_t hash = kFnvOffset) {
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace sablorin

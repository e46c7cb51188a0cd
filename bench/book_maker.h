#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

namespace sablorin::bench {

// GBK text lines of 20 to 200 bytes, each ended by CR LF, from a fixed seed.
inline std::string MakeGbkLine(std::mt19937& random) {
  std::uniform_int_distribution<int> length(20, 200);
  std::uniform_int_distribution<int> lead(0xB0, 0xD7);
  std::uniform_int_distribution<int> trail(0xA1, 0xFE);
  std::string line;
  const int target = length(random) - 2;
  while (static_cast<int>(line.size()) + 2 <= target) {
    line.push_back(static_cast<char>(lead(random)));
    line.push_back(static_cast<char>(trail(random)));
  }
  if (static_cast<int>(line.size()) < target) line.push_back('.');
  return line + "\r\n";
}

/** Writes a book of about `bytes` bytes (once per path) and gives its path. */
inline std::string MakeGbkBook(const std::string& path, int64_t bytes) {
  std::ifstream existing(path, std::ios::binary | std::ios::ate);
  if (existing && existing.tellg() >= bytes) return path;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937 random(20261212);
  std::string chunk;
  for (int64_t written = 0; written < bytes;) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) chunk += MakeGbkLine(random);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    written += static_cast<int64_t>(chunk.size());
  }
  return path;
}

}  // namespace sablorin::bench

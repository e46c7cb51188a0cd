// Arbitrary settings files: lookups never fail, and a stored value always reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Input: content, then after the last 0xFF byte the value to store.
  const size_t split = input.rfind('\xFF');
  const std::string_view content = split == std::string_view::npos ? input : input.substr(0, split);
  const std::string_view value = split == std::string_view::npos ? "" : input.substr(split + 1);

  (void)sablorin::IniLookup(content, "num", "1");
  for (std::string_view section : {"suming", "num", "fanye"}) {
    if (!sablorin::IniCanStore(section, "1", value)) continue;
    const auto other_before = sablorin::IniLookup(content, "other", "1");
    const std::string stored = sablorin::IniStore(content, section, "1", value);
    const auto read_back = sablorin::IniLookup(stored, section, "1");
    if (!read_back || *read_back != value) std::abort();
    if (sablorin::IniLookup(stored, "other", "1") != other_before) std::abort();
  }
  return 0;
}

// Numbers and searches in arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reader/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)sablorin::TruncateToInteger(sablorin::TextToNumber(input));

  const size_t split = input.find('\n');
  if (split == std::string_view::npos || split == 0) return 0;
  const std::string_view sought = input.substr(0, split);
  const std::string_view text = input.substr(split + 1);
  const int32_t start = static_cast<uint8_t>(sought[0]) % 8;
  const int32_t found = sablorin::FindText(text, sought, start, false);
  if (found != -1) {
    if (found < 1 || static_cast<size_t>(found) - 1 + sought.size() > text.size()) std::abort();
    if (text.substr(found - 1, sought.size()) != sought) std::abort();
  }
  return 0;
}

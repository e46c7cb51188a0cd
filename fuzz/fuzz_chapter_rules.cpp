// What one line says about itself: any line reads as a heading or not, with a shape that
// fits the line, and numerals read as their value or as none.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "reader/chapter_rules.h"
#include "reader/utf8.h"

namespace {

using namespace sablorin;
using fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u32string line =
      Utf8ToCodePoints(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u32string_view trimmed = TrimSpaces(line);
  Require(trimmed.data() >= line.data() && trimmed.data() + trimmed.size() <= line.data() + line.size(),
          "the trimmed line lies within the line");
  if (const auto shape = ShapeOfHeading(line)) {
    Require(shape->title_length >= 0 &&
                static_cast<size_t>(shape->title_length) <= line.size(),
            "a title lies within its line");
    Require(shape->number >= -1, "a heading's number is a number or none");
  }
  const int64_t value = NumeralValue(line);
  Require(value >= -1, "a numeral's value is a value or none");
  // ASCII digits read as the number they write, unless too large to number anything.
  if (!line.empty() && line.size() <= 18 &&
      line.find_first_not_of(U"0123456789") == std::u32string::npos) {
    const int64_t written = std::stoll(std::string(line.begin(), line.end()));
    Require(value == written || value == -1, "digits read as their number");
  }
  return 0;
}

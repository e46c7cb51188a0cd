#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Byte-string operations. A text is raw bytes in the book's code page; a byte of
// 0x80 or above starts a two-byte character wherever characters matter.
namespace sablorin {

/** Signed decimal form: "-1", "0", "5368709120". */
std::string NumberToText(int64_t value);

/** The leading decimal number of the text after full-width GBK forms became ASCII; 0 if none. */
double TextToNumber(std::string_view text);

/** Rounds toward zero; out of range or NaN gives the most negative 64-bit value. */
int64_t TruncateToInteger(double value);

/** 1-based position of `sought` in `text` from byte `start`, or -1. Never matches mid-character. */
int32_t FindText(std::string_view text, std::string_view sought, int32_t start, bool ignore_case);

/** -1, 0 or 1, comparing bytes as unsigned values. */
int CompareText(std::string_view a, std::string_view b);

/** The texts one after the other. */
template <typename... Texts>
std::string ConcatText(const Texts&... texts) {
  std::string result;
  (result.append(std::string_view(texts)), ...);
  return result;
}

}  // namespace sablorin

#include "reader/text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "reader/byte_rules.h"

namespace sablorin {
namespace {

// Full-width GBK forms with an ASCII counterpart become that byte; other pairs stay.
std::string FoldFullWidth(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsLeadByte(text[i])) {
      folded.push_back(text[i]);
      continue;
    }
    if (i + 1 == text.size()) break;  // a lead byte without partner is dropped
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    ++i;
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      folded.push_back(static_cast<char>(trail - 0x80));
    } else if (lead == 0xA1 && trail == 0xA1) {
      folded.push_back(' ');
    } else if (lead == 0xA1 && trail == 0xAB) {
      folded.push_back('~');
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      folded.push_back('*');
    } else {
      folded.push_back(static_cast<char>(lead));
      folded.push_back(static_cast<char>(trail));
    }
  }
  return folded;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t SkipDigits(std::string_view s, size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

}  // namespace

std::string NumberToText(int64_t value) { return std::to_string(value); }

double TextToNumber(std::string_view text) {
  const std::string folded = FoldFullWidth(text);
  const std::string_view s(folded);
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t start = i;
  size_t end = SkipDigits(s, i);
  size_t digits = end - start;
  if (end < s.size() && s[end] == '.') {
    const size_t after_point = SkipDigits(s, end + 1);
    digits += after_point - end - 1;
    if (digits > 0) end = after_point;
  }
  if (digits == 0) return 0.0;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    size_t j = end + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exponent_end = SkipDigits(s, j);
    if (exponent_end > j) end = exponent_end;
  }
  double value = 0.0;
  const auto [ptr, error] = std::from_chars(s.data() + start, s.data() + end, value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone then; tell overflow from underflow by the exponent.
    const size_t e = s.find_first_of("eE", start);
    const bool tiny = e < end && s[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  (void)ptr;
  return negative ? -value : value;
}

int64_t TruncateToInteger(double value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (std::isnan(value) || value >= kLimit || value < -kLimit) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(value);
}

int32_t FindText(std::string_view text, std::string_view sought, int32_t start, bool ignore_case) {
  const size_t first = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  if (first >= text.size()) return -1;
  if (sought.empty()) return 1;
  const auto fold = [ignore_case](char c) {
    return ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (size_t i = first; i < text.size();) {
    if (text.size() - i < sought.size()) return -1;
    bool match = true;
    for (size_t k = 0; k < sought.size() && match; ++k) {
      match = fold(text[i + k]) == fold(sought[k]);
    }
    if (match) return static_cast<int32_t>(i + 1);
    if (IsLeadByte(text[i])) {
      if (i + 1 == text.size()) return -1;
      i += 2;
    } else {
      i += 1;
    }
  }
  return -1;
}

int CompareText(std::string_view a, std::string_view b) {
  const int order = a.compare(b);  // char_traits<char> compares as unsigned bytes
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace sablorin

#include "reader/chapter_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>

#include "reader/chapter_rules.h"
#include "reader/utf8.h"

namespace sablorin {
namespace {

// A heading's title is a name: the rule takes no line longer than a heading can be.
constexpr int kLongestTitle = 40;
constexpr std::u32string_view kChineseNumerals =
    U"零〇○一二三四五六七八九十百千万两壹贰叁肆伍陆柒捌玖拾佰仟萬兩貳參陸";

bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsWideDigit(char32_t c) { return c >= U'０' && c <= U'９'; }
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0'; }

// The character as it stands in a pattern: metacharacters escaped.
std::string Literal(char32_t c) {
  const std::string text = CodePointsToUtf8(std::u32string_view(&c, 1));
  if (c < 0x80 && std::u32string_view(U"\\^$.|?*+()[]{}/-#").find(c) != std::u32string_view::npos) {
    return "\\" + text;
  }
  return text;
}

}  // namespace

struct LinePattern::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

LinePattern::LinePattern(std::string pattern, std::shared_ptr<const Code> code)
    : pattern_(std::move(pattern)), code_(std::move(code)) {}

std::optional<LinePattern> LinePattern::Compile(std::string_view pattern, std::string* error) {
  int code_error = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &code_error, &at, nullptr);
  if (!code) {
    if (error) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(code_error, message, sizeof message);
      *error = reinterpret_cast<const char*>(message);
    }
    return std::nullopt;
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without a JIT, the interpreter matches
  auto shared = std::make_shared<Code>();
  shared->code = code;
  return LinePattern(std::string(pattern), std::move(shared));
}

bool LinePattern::Matches(std::string_view line) const {
  // Each call its own match data: the scan's threads share the compiled pattern.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
  if (!data) return false;
  const int result = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(line.data()),
                                 line.size(), 0, 0, data, nullptr);
  pcre2_match_data_free(data);
  return result >= 0;
}

std::string PatternOfLine(std::string_view line) {
  const std::u32string points = Utf8ToCodePoints(line);
  const std::u32string_view text = TrimSpaces(points);
  // The first numeral of the line: Arabic, full-width or Chinese.
  size_t start = 0;
  while (start < text.size() && !IsNumeral(text[start])) ++start;
  if (start == text.size()) return "";
  size_t end = start;
  while (end < text.size() && IsNumeral(text[end])) ++end;
  std::string pattern = "^\\s*";
  for (size_t i = 0; i < start; ++i) pattern += IsSpace(text[i]) ? "\\s+" : Literal(text[i]);
  const std::u32string_view numeral = text.substr(start, end - start);
  if (std::all_of(numeral.begin(), numeral.end(), IsAsciiDigit)) {
    pattern += "[0-9]+";
  } else if (std::all_of(numeral.begin(), numeral.end(), IsWideDigit)) {
    pattern += "[０-９]+";
  } else {
    pattern += "[" + CodePointsToUtf8(kChineseNumerals) + "]+";
  }
  // The unit and the marks after the number as the line writes them (章, 、, .), then the
  // space before the title, if any; nothing after them when the line has no title.
  size_t i = end;
  if (i < text.size() && IsHeadingUnit(text[i])) pattern += Literal(text[i++]);
  while (i < text.size() && !IsSpace(text[i]) && !IsNumeral(text[i]) && text[i] < 0x2E80 &&
         !std::isalnum(static_cast<unsigned char>(text[i] < 0x80 ? text[i] : 'a'))) {
    pattern += Literal(text[i++]);
  }
  if (i < text.size() && IsSpace(text[i])) pattern += "\\s+";
  if (i == text.size()) return pattern + "$";
  return pattern + ".{0," + std::to_string(kLongestTitle) + "}$";
}

}  // namespace sablorin

#include "reader/ini_file.h"

#include <vector>

#include "reader/text.h"

namespace sablorin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
  std::string_view text;
  std::string_view end;  // "\r\n", "\n", "\r" or "" for a last line without one
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    const size_t end_length = content.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({content.substr(start, end - start), content.substr(end, end_length)});
    start = end + end_length;
  }
  return lines;
}

// The name of a header line, or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view value = Trim(trimmed.substr(equals + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return KeyLine{Trim(trimmed.substr(0, equals)), value};
}

// Where a section stands: its header line and the line after its last line.
struct SectionSpan {
  size_t header;
  size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = HeaderName(lines[i].text);
    if (!name || !SameName(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !HeaderName(lines[end].text)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, SectionSpan span,
                              std::string_view key) {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    const auto parsed = ParseKeyLine(lines[i].text);
    if (parsed && SameName(parsed->key, key)) return i;
  }
  return std::nullopt;
}

// A value that reading would change (blanks at an end, a pair of quotes) goes in quotes.
std::string QuoteIfNeeded(std::string_view value) {
  const bool needs_quotes =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                          value.back() == value.front()));
  if (!needs_quotes) return std::string(value);
  return ConcatText("\"", value, "\"");
}

std::string_view StripByteOrderMark(std::string_view content) {
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    content.remove_prefix(kByteOrderMark.size());
  }
  return content;
}

}  // namespace

std::optional<std::string> IniLookup(std::string_view content, std::string_view section,
                                     std::string_view key) {
  const std::vector<Line> lines = SplitLines(StripByteOrderMark(content));
  const auto span = FindSection(lines, section);
  if (!span) return std::nullopt;
  const auto index = FindKey(lines, *span, key);
  if (!index) return std::nullopt;
  return std::string(ParseKeyLine(lines[*index].text)->value);
}

bool IniCanStore(std::string_view section, std::string_view key, std::string_view value) {
  const auto has_line_break = [](std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
  const std::string_view name = Trim(section);
  const std::string_view key_name = Trim(key);
  // A key must not read as a comment, a header or another key with its value.
  return !name.empty() && !key_name.empty() && key_name.front() != ';' && key_name.front() != '[' &&
         key_name.find('=') == std::string_view::npos;
}

std::string IniStore(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view value) {
  const std::string_view body = StripByteOrderMark(content);
  const std::string_view mark = content.substr(0, content.size() - body.size());
  std::vector<Line> lines = SplitLines(body);
  std::string_view line_end = "\r\n";
  if (!lines.empty() && !lines.front().end.empty()) line_end = lines.front().end;

  const std::string key_line = ConcatText(Trim(key), "=", QuoteIfNeeded(value));
  std::string header_line;
  std::vector<std::string> inserted;  // keeps inserted texts alive for the views in `lines`
  inserted.reserve(2);

  const auto span = FindSection(lines, section);
  if (span) {
    const auto index = FindKey(lines, *span, key);
    if (index) {
      const std::string_view old_key = ParseKeyLine(lines[*index].text)->key;
      inserted.push_back(ConcatText(old_key, "=", QuoteIfNeeded(value)));
      lines[*index].text = inserted.back();
    } else {
      // After the section's last non-blank line, so blank separators stay before the next one.
      size_t at = span->end;
      while (at > span->header + 1 && Trim(lines[at - 1].text).empty()) --at;
      if (lines[at - 1].end.empty()) lines[at - 1].end = line_end;
      inserted.push_back(key_line);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Line{inserted.back(), line_end});
    }
  } else {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = line_end;
    header_line = ConcatText("[", Trim(section), "]");
    inserted.push_back(key_line);
    lines.push_back({header_line, line_end});
    lines.push_back({inserted.back(), line_end});
  }

  std::string result(mark);
  for (const Line& line : lines) {
    result.append(line.text);
    result.append(line.end);
  }
  return result;
}

}  // namespace sablorin

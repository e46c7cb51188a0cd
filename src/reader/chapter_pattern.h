#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The reader's own rule for a book's headings: a regular expression over a line's text,
// compiled once (with PCRE2's JIT where the machine has one) and matched by the scan.
namespace sablorin {

class LinePattern {
 public:
  /** The pattern (UTF-8); nothing, and the reason in `error`, when it does not compile. */
  static std::optional<LinePattern> Compile(std::string_view pattern, std::string* error);

  /** Whether the line (UTF-8, trimmed) matches. Safe from several threads at once. */
  bool Matches(std::string_view line) const;

  const std::string& pattern() const { return pattern_; }

 private:
  struct Code;
  LinePattern(std::string pattern, std::shared_ptr<const Code> code);
  std::string pattern_;
  std::shared_ptr<const Code> code_;
};

/**
 * A rule for every line shaped like this one: its words before the number, the number
 * (any numeral of the same kind), the unit and the mark after it; any title then.
 * "" when the line has no number to go by.
 */
std::string PatternOfLine(std::string_view line);

}  // namespace sablorin

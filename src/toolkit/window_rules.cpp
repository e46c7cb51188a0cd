#include "toolkit/window_rules.h"

#include <cctype>

namespace sablorin {
namespace {

std::string_view WithoutTrailingSpace(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::vector<DialogFilter> DialogFilters(std::string_view filter) {
  std::string text(WithoutTrailingSpace(filter));
  if (text.empty()) return {};
  if (!text.ends_with("||")) text += "||";
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    if (bar == std::string::npos) break;
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<DialogFilter> entries;
  for (size_t i = 0; i + 1 < pieces.size() && !pieces[i].empty(); i += 2) {
    entries.push_back({pieces[i], pieces[i + 1]});
  }
  return entries;
}

int DialogFilterIndex(std::string_view filter, int initial_index) {
  if (WithoutTrailingSpace(filter).empty()) return 0;
  return (initial_index < 0 ? 0 : initial_index) + 1;
}

}  // namespace sablorin

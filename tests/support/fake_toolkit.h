#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

// The toolkit interface kept in memory, so that handlers run as tables without a display.
// Each operation changes the state below and records itself in `operations`.
namespace sablorin::testing {

struct FakeWindow {
  std::array<bool, kControlCount> disabled{};
  std::array<int, kControlCount> width{};
  std::array<int, kControlCount> height{};
  std::array<int, kControlCount> slider_position{};
  std::array<std::string, 6> panels;
  std::string view;           // the text view's content, as the bytes appended
  bool view_at_start = true;  // false after an append, true after ShowEditTextStart
  Colour text_colour = 0, back_colour = 0x00ECECEC, title_colour = 0x00FFFFFF;
  int font_points = 12;
  int control_style = 0;
  int window_width = 877, window_height = 654;
  std::string file_name_setting;
  // What the user does with each dialog: a path to confirm, or nullopt to cancel.
  std::deque<std::optional<std::string>> dialog_answers;
  std::vector<std::vector<std::string>> warnings;
  std::string dropped_file;
  Control focus = kControlCount;
  // The bookshelf: the rows it showed last, the rows the reader removes, the row opened.
  std::vector<ShelfRow> shelf_rows;
  std::vector<size_t> shelf_removals;
  std::optional<size_t> shelf_answer;
  // The finders: what the view decodes with and selects, and how the reader answers.
  std::string view_encoding;
  int64_t selection_start = -1, selection_length = 0;
  int context_line = -1;
  std::string chosen_encoding;
  ChapterListState chapter_list;  // as the list showed it last, once the scan was over
  std::vector<size_t> chapter_drops;
  std::optional<size_t> chapter_answer;
  std::optional<FindRequest> find_answer;
  bool cancel_work = false;  // the reader presses Esc while work runs
  std::vector<FoundRow> found_rows;
  std::optional<size_t> found_answer;
  std::optional<std::string> go_to_answer;
  std::vector<std::string> notices;
  std::vector<std::string> operations;
};

/** The fake window; `ResetFakeWindow` gives one as a new run sees it, and makes the fake
 * the toolkit in use. */
FakeWindow& Fake();
void ResetFakeWindow();
Toolkit& TheFakeToolkit();

}  // namespace sablorin::testing

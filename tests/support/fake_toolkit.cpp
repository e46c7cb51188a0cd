#include "support/fake_toolkit.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace sablorin {
namespace {

constexpr int kLargestSize = 32627;

void Record(const std::string& operation) { testing::Fake().operations.push_back(operation); }
std::string Name(Control control) {
  return control == kMainWindow ? "window" : std::string(kControlNames[control]);
}

}  // namespace

namespace testing {

FakeWindow& Fake() {
  static FakeWindow window;
  return window;
}

void ResetFakeWindow() {
  Fake() = FakeWindow{};
  Fake().disabled[按钮2] = Fake().disabled[按钮3] = true;
  Fake().slider_position[滑块条1] = 1;
  Fake().slider_position[滑块条2] = 12;
  Fake().slider_position[滑块条3] = 24;
}

}  // namespace testing

void CreateMainWindow(std::span<const EventBinding> bindings) {
  Record("CreateMainWindow");
  for (Event event : {Event::kCreated, Event::kSizeChanged}) {
    for (const EventBinding& binding : bindings) {
      if (binding.source == kMainWindow && binding.event == event) binding.handler();
    }
  }
}

void RunMessageLoop() { Record("RunMessageLoop"); }
int GetWindowWidth() { return testing::Fake().window_width; }
int GetWindowHeight() { return testing::Fake().window_height; }

void SetControlWidth(Control control, int width) {
  testing::Fake().width[control] = std::clamp(width, 0, kLargestSize);
  Record("SetControlWidth " + Name(control) + " " + std::to_string(width));
}

void SetControlHeight(Control control, int height) {
  testing::Fake().height[control] = std::clamp(height, 0, kLargestSize);
  Record("SetControlHeight " + Name(control) + " " + std::to_string(height));
}

void SetControlDisabled(Control control, bool disabled) {
  testing::Fake().disabled[control] = disabled;
  Record((disabled ? "Disable " : "Enable ") + Name(control));
}

void ClearEditText(Control) {
  testing::Fake().view.clear();
  Record("ClearEditText");
}

void AppendEditText(Control, const std::string& text) {
  testing::Fake().view += text;
  testing::Fake().view_at_start = false;
}

void ShowEditTextStart(Control) {
  testing::Fake().view_at_start = true;
  Record("ShowEditTextStart");
}

void SetEditTextColour(Control, Colour colour) { testing::Fake().text_colour = colour; }
void SetEditBackColour(Control, Colour colour) { testing::Fake().back_colour = colour; }
void SetEditFontSize(Control, int points) { testing::Fake().font_points = std::max(points, 0); }
int GetSliderPosition(Control control) { return testing::Fake().slider_position[control]; }
void SetLabelTextColour(Control, Colour colour) { testing::Fake().title_colour = colour; }

bool ShowOpenDialog(Control) {
  Record("ShowOpenDialog");
  auto& answers = testing::Fake().dialog_answers;
  if (answers.empty()) return false;
  const std::optional<std::string> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  testing::Fake().file_name_setting = *answer;
  return true;
}

std::string GetDialogFileName(Control) { return testing::Fake().file_name_setting; }
void SetDialogFileName(Control, const std::string& path) {
  testing::Fake().file_name_setting = path;
}
std::string GetDroppedFileName() { return testing::Fake().dropped_file; }

void RunWhenIdle(void (*work)()) {
  Record("RunWhenIdle");
  work();  // the window is shown at once
}

void SetControlFocus(Control control) {
  testing::Fake().focus = control;
  Record("SetControlFocus " + Name(control));
}

std::optional<size_t> ShowBookshelf(const std::vector<ShelfRow>& rows,
                                    const std::function<bool(size_t)>& remove) {
  Record("ShowBookshelf");
  testing::Fake().shelf_rows = rows;
  for (size_t row : testing::Fake().shelf_removals) remove(row);
  return testing::Fake().shelf_answer;
}

void SetStatusText(Control, int panel, const std::string& text) {
  if (panel < 0 || panel >= static_cast<int>(testing::Fake().panels.size())) return;
  testing::Fake().panels[panel] = text;
  Record("SetStatusText " + std::to_string(panel) + " " + text);
}

bool SelectControlStyle(int style) {
  testing::Fake().control_style = style;
  Record("SelectControlStyle " + std::to_string(style));
  return true;
}

void SetEditTextEncoding(Control, const std::string& encoding) {
  testing::Fake().view_encoding = encoding;
}

void SelectEditBytes(Control, int64_t start, int64_t length) {
  testing::Fake().selection_start = start;
  testing::Fake().selection_length = length;
}

int GetContextLine(Control) { return testing::Fake().context_line; }
std::string GetChosenEncoding() { return testing::Fake().chosen_encoding; }

std::optional<size_t> ShowChapterList(const std::function<ChapterListState()>& poll,
                                      const std::function<void(size_t)>& not_chapter) {
  Record("ShowChapterList");
  // The list stays open until the scan is over, as a reader waiting for it would.
  ChapterListState state = poll();
  while (!state.finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state = poll();
  }
  for (size_t row : testing::Fake().chapter_drops) not_chapter(row);
  testing::Fake().chapter_list = testing::Fake().chapter_drops.empty() ? state : poll();
  return testing::Fake().chapter_answer;
}

std::optional<FindRequest> ShowFindDialog(const std::string&) {
  Record("ShowFindDialog");
  return testing::Fake().find_answer;
}

bool WaitForWork(const std::string&, const std::function<int()>& poll,
                 const std::function<void()>& cancel) {
  if (testing::Fake().cancel_work) {
    cancel();
    return false;
  }
  while (poll() >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

std::optional<size_t> ShowFoundList(const std::vector<FoundRow>& rows, bool) {
  Record("ShowFoundList");
  testing::Fake().found_rows = rows;
  return testing::Fake().found_answer;
}

std::optional<std::string> ShowGoToDialog() {
  Record("ShowGoToDialog");
  return testing::Fake().go_to_answer;
}

void ShowNotice(const std::string& text) {
  testing::Fake().notices.push_back(text);
  Record("ShowNotice " + text);
}

void ShowWarning(const std::vector<std::string>& lines) {
  testing::Fake().warnings.push_back(lines);
  Record("ShowWarning");
}

}  // namespace sablorin

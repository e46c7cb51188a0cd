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

// Each operation changes the fake window's state and records itself.
class FakeWindowToolkit final : public Toolkit {
 public:
  void CreateMainWindow(std::span<const EventBinding> bindings) override;
  void RunMessageLoop() override;
  int GetWindowWidth() override;
  int GetWindowHeight() override;
  void SetControlWidth(Control control, int width) override;
  void SetControlHeight(Control control, int height) override;
  void SetControlDisabled(Control control, bool disabled) override;
  void ClearEditText(Control control) override;
  void AppendEditText(Control control, const std::string& text) override;
  void ShowEditTextStart(Control control) override;
  void ShowEditTextEnd(Control control) override;
  void SetEditTextColour(Control control, Colour colour) override;
  void SetEditBackColour(Control control, Colour colour) override;
  void SetEditFontSize(Control control, int points) override;
  void SetEditTextEncoding(Control control, const std::string& encoding) override;
  void SelectEditBytes(Control control, int64_t start, int64_t length) override;
  int GetContextLine(Control control) override;
  int GetSliderPosition(Control control) override;
  void SetLabelTextColour(Control control, Colour colour) override;
  bool ShowOpenDialog(Control control) override;
  std::string GetDialogFileName(Control control) override;
  void SetDialogFileName(Control control, const std::string& path) override;
  std::string GetDroppedFileName() override;
  std::string GetChosenEncoding() override;
  void RunWhenIdle(void (*work)()) override;
  void SetControlFocus(Control control) override;
  std::optional<size_t> ShowBookshelf(const std::vector<ShelfRow>& rows,
                                      const std::function<bool(size_t)>& remove) override;
  std::optional<size_t> ShowChapterList(const std::function<ChapterListState()>& poll,
                                        const std::function<void(size_t)>& not_chapter) override;
  std::optional<FindRequest> ShowFindDialog(const std::string& last) override;
  bool WaitForWork(const std::string& title, const std::function<int()>& poll,
                   const std::function<void()>& cancel) override;
  std::optional<size_t> ShowFoundList(const std::vector<FoundRow>& rows, bool more) override;
  std::optional<std::string> ShowGoToDialog() override;
  void ShowNotice(const std::string& text) override;
  void SetStatusText(Control control, int panel, const std::string& text) override;
  bool SelectControlStyle(int style) override;
  void ShowWarning(const std::vector<std::string>& lines) override;
};

}  // namespace

namespace testing {

FakeWindow& Fake() {
  static FakeWindow window;
  return window;
}

Toolkit& TheFakeToolkit() {
  static FakeWindowToolkit toolkit;
  return toolkit;
}

void ResetFakeWindow() {
  UseToolkit(&TheFakeToolkit());
  Fake() = FakeWindow{};
  Fake().disabled[按钮2] = Fake().disabled[按钮3] = true;
  Fake().slider_position[滑块条1] = 1;
  Fake().slider_position[滑块条2] = 12;
  Fake().slider_position[滑块条3] = 24;
}

}  // namespace testing

void FakeWindowToolkit::CreateMainWindow(std::span<const EventBinding> bindings) {
  Record("CreateMainWindow");
  for (Event event : {Event::kCreated, Event::kSizeChanged}) {
    for (const EventBinding& binding : bindings) {
      if (binding.source == kMainWindow && binding.event == event) binding.handler();
    }
  }
}

void FakeWindowToolkit::RunMessageLoop() { Record("RunMessageLoop"); }
int FakeWindowToolkit::GetWindowWidth() { return testing::Fake().window_width; }
int FakeWindowToolkit::GetWindowHeight() { return testing::Fake().window_height; }

void FakeWindowToolkit::SetControlWidth(Control control, int width) {
  testing::Fake().width[control] = std::clamp(width, 0, kLargestSize);
  Record("SetControlWidth " + Name(control) + " " + std::to_string(width));
}

void FakeWindowToolkit::SetControlHeight(Control control, int height) {
  testing::Fake().height[control] = std::clamp(height, 0, kLargestSize);
  Record("SetControlHeight " + Name(control) + " " + std::to_string(height));
}

void FakeWindowToolkit::SetControlDisabled(Control control, bool disabled) {
  testing::Fake().disabled[control] = disabled;
  Record((disabled ? "Disable " : "Enable ") + Name(control));
}

void FakeWindowToolkit::ClearEditText(Control) {
  testing::Fake().view.clear();
  Record("ClearEditText");
}

void FakeWindowToolkit::AppendEditText(Control, const std::string& text) {
  testing::Fake().view += text;
  testing::Fake().view_at_start = false;
}

void FakeWindowToolkit::ShowEditTextStart(Control) {
  testing::Fake().view_at_start = true;
  Record("ShowEditTextStart");
}

void FakeWindowToolkit::ShowEditTextEnd(Control) {
  testing::Fake().view_at_start = false;
  Record("ShowEditTextEnd");
}

void FakeWindowToolkit::SetEditTextColour(Control, Colour colour) {
  testing::Fake().text_colour = colour;
}
void FakeWindowToolkit::SetEditBackColour(Control, Colour colour) {
  testing::Fake().back_colour = colour;
}
void FakeWindowToolkit::SetEditFontSize(Control, int points) {
  testing::Fake().font_points = std::max(points, 0);
}
int FakeWindowToolkit::GetSliderPosition(Control control) {
  return testing::Fake().slider_position[control];
}
void FakeWindowToolkit::SetLabelTextColour(Control, Colour colour) {
  testing::Fake().title_colour = colour;
}

bool FakeWindowToolkit::ShowOpenDialog(Control) {
  Record("ShowOpenDialog");
  auto& answers = testing::Fake().dialog_answers;
  if (answers.empty()) return false;
  const std::optional<std::string> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  testing::Fake().file_name_setting = *answer;
  return true;
}

std::string FakeWindowToolkit::GetDialogFileName(Control) {
  return testing::Fake().file_name_setting;
}
void FakeWindowToolkit::SetDialogFileName(Control, const std::string& path) {
  testing::Fake().file_name_setting = path;
}
std::string FakeWindowToolkit::GetDroppedFileName() { return testing::Fake().dropped_file; }

void FakeWindowToolkit::RunWhenIdle(void (*work)()) {
  Record("RunWhenIdle");
  work();  // the window is shown at once
}

void FakeWindowToolkit::SetControlFocus(Control control) {
  testing::Fake().focus = control;
  Record("SetControlFocus " + Name(control));
}

std::optional<size_t> FakeWindowToolkit::ShowBookshelf(const std::vector<ShelfRow>& rows,
                                                       const std::function<bool(size_t)>& remove) {
  Record("ShowBookshelf");
  testing::Fake().shelf_rows = rows;
  for (size_t row : testing::Fake().shelf_removals) remove(row);
  return testing::Fake().shelf_answer;
}

void FakeWindowToolkit::SetStatusText(Control, int panel, const std::string& text) {
  if (panel < 0 || panel >= static_cast<int>(testing::Fake().panels.size())) return;
  testing::Fake().panels[panel] = text;
  Record("SetStatusText " + std::to_string(panel) + " " + text);
}

bool FakeWindowToolkit::SelectControlStyle(int style) {
  testing::Fake().control_style = style;
  Record("SelectControlStyle " + std::to_string(style));
  return true;
}

void FakeWindowToolkit::SetEditTextEncoding(Control, const std::string& encoding) {
  testing::Fake().view_encoding = encoding;
}

void FakeWindowToolkit::SelectEditBytes(Control, int64_t start, int64_t length) {
  testing::Fake().selection_start = start;
  testing::Fake().selection_length = length;
}

int FakeWindowToolkit::GetContextLine(Control) { return testing::Fake().context_line; }
std::string FakeWindowToolkit::GetChosenEncoding() { return testing::Fake().chosen_encoding; }

std::optional<size_t> FakeWindowToolkit::ShowChapterList(
    const std::function<ChapterListState()>& poll, const std::function<void(size_t)>& not_chapter) {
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

std::optional<FindRequest> FakeWindowToolkit::ShowFindDialog(const std::string&) {
  Record("ShowFindDialog");
  return testing::Fake().find_answer;
}

bool FakeWindowToolkit::WaitForWork(const std::string&, const std::function<int()>& poll,
                                    const std::function<void()>& cancel) {
  if (testing::Fake().cancel_work) {
    cancel();
    return false;
  }
  while (poll() >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

std::optional<size_t> FakeWindowToolkit::ShowFoundList(const std::vector<FoundRow>& rows, bool) {
  Record("ShowFoundList");
  testing::Fake().found_rows = rows;
  return testing::Fake().found_answer;
}

std::optional<std::string> FakeWindowToolkit::ShowGoToDialog() {
  Record("ShowGoToDialog");
  return testing::Fake().go_to_answer;
}

void FakeWindowToolkit::ShowNotice(const std::string& text) {
  testing::Fake().notices.push_back(text);
  Record("ShowNotice " + text);
}

void FakeWindowToolkit::ShowWarning(const std::vector<std::string>& lines) {
  testing::Fake().warnings.push_back(lines);
  Record("ShowWarning");
}

}  // namespace sablorin

#include "shell_win32/win32_toolkit.h"

#include <windows.h>
// The common dialogs need the declarations of windows.h before them.
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "shell_win32/dialogs.h"
#include "shell_win32/flat_style.h"
#include "shell_win32/main_window.h"
#include "shell_win32/run_channel.h"
#include "shell_win32/screen.h"
#include "shell_win32/shown_text.h"
#include "shell_win32/system_library.h"
#include "toolkit/window_design.h"
#include "toolkit/window_rules.h"

namespace sablorin::win32 {
namespace {

// How long a run waits for a run started at the same moment to listen.
constexpr DWORD kJoinWaitMs = 500;
constexpr DWORD kJoinPollMs = 20;

HWND Window() { return TheMainWindow() ? TheMainWindow()->hwnd() : nullptr; }

// The owner of a dialog: the main window, shown first if the page is not in yet.
HWND Owner() {
  if (TheMainWindow()) TheMainWindow()->Show();
  return Window();
}

// The open dialog's push buttons, drawn in the window's flat style: the system's dialog,
// its procedure taken over for WM_DRAWITEM only.
WNDPROC g_open_dialog_procedure = nullptr;

LRESULT CALLBACK FlatOpenDialogProcedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    const AccentColours* accents =
        TheMainWindow() ? FlatAccents(TheMainWindow()->control_style()) : nullptr;
    if (accents && item->CtlType == ODT_BUTTON) {
      DrawFlatButton(*item, *accents, true);
      return TRUE;
    }
  }
  return CallWindowProcW(g_open_dialog_procedure, dialog, message, w, l);
}

void DrawOpenDialogFlat(HWND dialog) {
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) continue;
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    SetWindowLongPtrW(button, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
  }
  g_open_dialog_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FlatOpenDialogProcedure)));
}

// The hook's own dialog is a child of the open dialog: the flat buttons once it is made, and,
// once laid out, the dialog within the work area (at twice the scale it can be taller than a
// small screen, its file name and buttons below the edge), the file list giving up the room.
UINT_PTR CALLBACK OpenDialogHook(HWND hook, UINT message, WPARAM, LPARAM l) {
  HWND dialog = GetParent(hook);
  if (message == WM_INITDIALOG && TheMainWindow() &&
      FlatAccents(TheMainWindow()->control_style())) {
    DrawOpenDialogFlat(dialog);
  } else if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == CDN_INITDONE) {
    FitDialogToWorkArea(dialog, lst2);
  }
  return 0;
}

HWND ControlWindow(Control control) {
  return TheMainWindow() ? TheMainWindow()->control(control) : nullptr;
}

bool IsTextView(Control control) { return control == 编辑框1 && TheMainWindow(); }

// The dialog takes the filter list as NUL-separated label and pattern pairs; an entry
// without a pattern is a label that names its files itself, as "*.txt" does.
std::string FilterList(std::string_view filter) {
  std::string list;
  for (const DialogFilter& entry : DialogFilters(filter)) {
    list += entry.label + '\0' + (entry.pattern.empty() ? entry.label : entry.pattern) + '\0';
  }
  return list;
}

}  // namespace

Win32Toolkit::~Win32Toolkit() = default;

Win32Toolkit& TheToolkit() {
  static Win32Toolkit toolkit;
  return toolkit;
}

void Win32Toolkit::CreateMainWindow(std::span<const EventBinding> bindings) {
  window_.reset();  // a window made before is gone with what it held
  window_ = std::make_unique<MainWindow>();
  MainWindow& window = *window_;
  if (!window.Create(bindings)) {
    MessageBoxW(nullptr, Wide("无法创建主窗口。").c_str(), L"Sablorin", MB_ICONERROR);
    std::fputs("Sablorin: the main window cannot be created.\n", stderr);
    std::exit(-1);
  }
  window.Start();
}

void Win32Toolkit::RunIdleWork() {
  while (!idle_work_.empty()) {
    void (*work)() = idle_work_.front();
    idle_work_.pop_front();
    work();
    if (TheMainWindow()) TheMainWindow()->text_view().Flush();
  }
}

void Win32Toolkit::ProcessPendingEvents() {
  if (TheMainWindow()) TheMainWindow()->Show();
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (TheMainWindow() && TheMainWindow()->TranslateKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The queue is empty and every paint done: the window shows what the handlers asked for.
  RunIdleWork();
}

void Win32Toolkit::RunMessageLoop() {
  if (!Window()) return;
  TheMainWindow()->Show();
  for (;;) {
    MSG message;
    if (!idle_work_.empty()) {
      // With nothing queued, paints included, the window shows what the handlers asked for.
      if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        RunIdleWork();
        continue;
      }
    } else if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
      break;
    }
    if (message.message == WM_QUIT) break;
    if (TheMainWindow() && TheMainWindow()->TranslateKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  RunIdleWork();  // what the last handlers left, such as the settings to store
}

bool Win32Toolkit::JoinRunningWindow(const std::string& channel, const std::string& book) {
  if (HandOver(channel, book)) return true;
  if (Listen(channel, [](std::string handed) {
        if (TheMainWindow()) TheMainWindow()->HandedOver(std::move(handed));
      })) {
    return false;
  }
  // Another run started at the same moment holds the channel: it takes the book once it
  // listens; a run that never answers is left alone, and this one reads on its own.
  const DWORD started = GetTickCount();
  while (GetTickCount() - started < kJoinWaitMs) {
    if (HandOver(channel, book)) return true;
    Sleep(kJoinPollMs);
  }
  return false;
}

// The handlers speak of sizes as designed: the window's pixels are those at the screen's scale.
int Win32Toolkit::GetWindowWidth() {
  MainWindow* window = TheMainWindow();
  return window ? window->DesignOf(window->OuterWidth()) : kMainWindowDefinition.outer_width;
}

int Win32Toolkit::GetWindowHeight() {
  MainWindow* window = TheMainWindow();
  return window ? window->DesignOf(window->OuterHeight()) : kMainWindowDefinition.outer_height;
}

WindowPlacement Win32Toolkit::GetWindowPlacement() {
  if (!TheMainWindow()) return {GetWindowWidth(), GetWindowHeight(), false};
  return TheMainWindow()->Placement();
}

void Win32Toolkit::SetWindowPlacement(const WindowPlacement& placement) {
  if (TheMainWindow()) TheMainWindow()->Place(placement);
}

void Win32Toolkit::SetControlWidth(Control control, int width) {
  HWND hwnd = ControlWindow(control);
  if (!hwnd) return;
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  SetWindowPos(hwnd, nullptr, 0, 0, ClampControlSize(TheMainWindow()->Scaled(width)),
               rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsTextView(control)) TheMainWindow()->PlaceNotice();
}

void Win32Toolkit::SetControlHeight(Control control, int height) {
  HWND hwnd = ControlWindow(control);
  if (!hwnd) return;
  // The text view begins lower while the top bar wraps, and ends where it would.
  if (IsTextView(control)) height -= TheMainWindow()->top_bar_extra();
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left,
               ClampControlSize(TheMainWindow()->Scaled(height)),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsTextView(control)) TheMainWindow()->PlaceNotice();
}

void Win32Toolkit::SetControlDisabled(Control control, bool disabled) {
  if (HWND hwnd = ControlWindow(control)) EnableWindow(hwnd, !disabled);
}

void Win32Toolkit::ClearEditText(Control control) {
  if (IsTextView(control)) TheMainWindow()->text_view().Clear();
}

void Win32Toolkit::AppendEditText(Control control, const std::string& text) {
  if (!IsTextView(control)) return;
  TheMainWindow()->text_view().Append(text);
  TheMainWindow()->ShowAppendedSoon();
}

void Win32Toolkit::ShowEditTextStart(Control control) {
  if (IsTextView(control)) TheMainWindow()->text_view().ShowStart();
}

void Win32Toolkit::ShowEditTextEnd(Control control) {
  if (IsTextView(control)) TheMainWindow()->text_view().ShowEnd();
}

void Win32Toolkit::ShowEditTextLine(Control control, int line) {
  if (IsTextView(control)) TheMainWindow()->text_view().ShowLine(line);
}

void Win32Toolkit::SetEditTextColour(Control control, Colour colour) {
  if (IsTextView(control)) TheMainWindow()->text_view().SetTextColour(colour);
}

void Win32Toolkit::SetEditBackColour(Control control, Colour colour) {
  if (IsTextView(control)) TheMainWindow()->text_view().SetBackColour(colour);
}

void Win32Toolkit::SetEditFontSize(Control control, int points) {
  if (IsTextView(control)) TheMainWindow()->SetEditFontSize(points);
}

void Win32Toolkit::SetEditTextEncoding(Control control, const std::string& encoding) {
  if (IsTextView(control)) TheMainWindow()->text_view().SetEncoding(encoding);
}

void Win32Toolkit::SelectEditBytes(Control control, int64_t start, int64_t length) {
  if (!IsTextView(control)) return;
  TheMainWindow()->text_view().Flush();
  TheMainWindow()->text_view().SelectBytes(start, length);
}

int Win32Toolkit::GetContextLine(Control control) {
  return IsTextView(control) ? TheMainWindow()->context_line() : -1;
}

int Win32Toolkit::GetFirstShownLine(Control control) {
  return IsTextView(control) ? TheMainWindow()->text_view().FirstShownLine() : -1;
}

int Win32Toolkit::GetSliderPosition(Control control) {
  if (!TheMainWindow() || control < 0 || control >= kControlCount) return 0;
  return TheMainWindow()->slider_position(control);
}

void Win32Toolkit::SetSliderPosition(Control control, int position) {
  if (TheMainWindow()) TheMainWindow()->SetSliderPosition(control, position);
}

void Win32Toolkit::SetLabelTextColour(Control control, Colour colour) {
  if (control == 透明标签2 && TheMainWindow()) TheMainWindow()->SetTitleColour(colour);
}

bool Win32Toolkit::ShowOpenDialog(Control control) {
  MainWindow* window = TheMainWindow();
  if (control != 通用对话框2 || !window) return false;
  const std::string filter = FilterList(kOpenDialog.filter);
  const std::string extension(kOpenDialog.default_extension);
  char path[MAX_PATH] = {};
  lstrcpynA(path, window->file_name_setting().c_str(), MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Owner();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex =
      static_cast<DWORD>(DialogFilterIndex(kOpenDialog.filter, kOpenDialog.filter_index));
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  dialog.Flags |= OFN_ENABLEHOOK;
  dialog.lpfnHook = OpenDialogHook;
  static const auto show =
      SystemFunction<BOOL(WINAPI*)(OPENFILENAMEA*)>("comdlg32.dll", "GetOpenFileNameA");
  if (!show || !show(&dialog)) return false;
  window->file_name_setting() = path;
  return true;
}

std::string Win32Toolkit::GetDialogFileName(Control control) {
  return control == 通用对话框2 && TheMainWindow() ? TheMainWindow()->file_name_setting() : "";
}

void Win32Toolkit::SetDialogFileName(Control control, const std::string& path) {
  if (control == 通用对话框2 && TheMainWindow()) TheMainWindow()->file_name_setting() = path;
}

std::string Win32Toolkit::GetDroppedFileName() {
  return TheMainWindow() ? TheMainWindow()->dropped_file() : "";
}

std::string Win32Toolkit::GetHandedOverFileName() {
  return TheMainWindow() ? TheMainWindow()->handed_over_file() : "";
}

std::string Win32Toolkit::GetChosenEncoding() {
  return TheMainWindow() ? TheMainWindow()->chosen_encoding() : "";
}

void Win32Toolkit::RunWhenIdle(void (*work)()) { idle_work_.push_back(work); }

void Win32Toolkit::RunWhenQuiet(void (*work)()) {
  if (TheMainWindow()) {
    TheMainWindow()->RunWhenQuiet(work);
  } else {
    RunWhenIdle(work);
  }
}

void Win32Toolkit::SetControlFocus(Control control) {
  if (HWND hwnd = ControlWindow(control)) TheMainWindow()->Focus(hwnd);
}

std::optional<size_t> Win32Toolkit::ShowBookshelf(const std::vector<ShelfRow>& rows,
                                                  const std::function<bool(size_t)>& remove) {
  return RunBookshelf(Owner(), rows, remove);
}

std::optional<size_t> Win32Toolkit::ShowChapterList(
    const std::function<ChapterListState()>& poll, const std::function<void(size_t)>& not_chapter) {
  return RunChapterList(Owner(), poll, not_chapter);
}

std::optional<std::string> Win32Toolkit::ShowChapterRuleDialog(const std::string& suggested) {
  return RunChapterRuleDialog(Owner(), suggested);
}

std::optional<FindRequest> Win32Toolkit::ShowFindDialog(const std::string& last) {
  return RunFindDialog(Owner(), last);
}

bool Win32Toolkit::WaitForWork(const std::string& title, const std::function<int()>& poll,
                               const std::function<void()>& cancel) {
  MainWindow* window = TheMainWindow();
  // The window's commands wait too: no second search starts inside this one.
  if (window) window->set_waiting(true);
  const bool done = RunWaitForWork(Owner(), title, poll, cancel);
  if (window) window->set_waiting(false);
  return done;
}

std::optional<size_t> Win32Toolkit::ShowFoundList(const std::vector<FoundRow>& rows,
                                                  int64_t total) {
  return RunFoundList(Owner(), rows, total);
}

std::optional<std::string> Win32Toolkit::ShowGoToDialog() { return RunGoToDialog(Owner()); }

void Win32Toolkit::ShowNotice(const std::string& text) {
  if (TheMainWindow()) TheMainWindow()->ShowNotice(text);
}

void Win32Toolkit::SetStatusText(Control control, int panel, const std::string& text) {
  if (control == 状态条1 && TheMainWindow()) TheMainWindow()->SetStatusText(panel, text);
}

bool Win32Toolkit::SelectControlStyle(int style) {
  return TheMainWindow() ? TheMainWindow()->SelectControlStyle(style) : false;
}

void Win32Toolkit::ShowWarning(const std::vector<std::string>& lines) {
  std::wstring text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += L'\n';
    text += ShownText(line);
  }
  MessageBoxW(Owner(), text.c_str(), L"Sablorin", MB_OK | MB_ICONWARNING);
}

}  // namespace sablorin::win32

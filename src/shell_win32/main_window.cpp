#include "shell_win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "reader/encoding.h"
#include "shell_win32/flat_style.h"
#include "shell_win32/screen.h"
#include "shell_win32/shown_text.h"
#include "shell_win32/system_library.h"
#include "shell_win32/win32_toolkit.h"
#include "toolkit/command_keys.h"
#include "toolkit/top_bar.h"
#include "toolkit/window_design.h"
#include "toolkit/window_rules.h"

namespace sablorin::win32 {
namespace {

constexpr char kWindowClass[] = "Sablorin";
constexpr char kTitleClass[] = "SablorinTitle";
constexpr int kFirstControlId = 100;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kNoticeTimer = 2;
constexpr UINT kNoticeMs = 4000;
// The passing notice: a dark label of white text over the text view.
constexpr char kNoticeClass[] = "SablorinNotice";
constexpr Colour kNoticeBack = 0x00282828;
constexpr int kNoticePadX = 14, kNoticePadY = 8;
constexpr UINT_PTR kFirstQuietTimer = 100;
// A slider's thumb at the design's scale, as the system draws it there.
constexpr int kSliderThumbLength = 21;
// Posted when the text view scrolled: handled once the handler that scrolled is over.
constexpr UINT kViewScrolledMessage = WM_APP + 1;
// Posted when a later run handed its book over: the other run is not kept waiting.
constexpr UINT kHandedOverMessage = WM_APP + 2;
// Posted when text was appended outside a handler.
constexpr UINT kShowAppendedMessage = WM_APP + 3;
// A book handed over while a dialog is open waits for it to close, asking again this often.
constexpr UINT_PTR kHandOverTimer = 3;
constexpr UINT kHandOverRetryMs = 250;

MainWindow*& Current() {
  static MainWindow* window = nullptr;
  return window;
}

COLORREF Rgb(Colour colour) { return RGB(Red(colour), Green(colour), Blue(colour)); }

HWND MakeChild(const char* window_class, const char* text, DWORD style, Control control,
               const ControlRect& rect, HWND parent, DWORD ex_style = 0) {
  return CreateWindowExA(ex_style, window_class, text, WS_CHILD | WS_CLIPSIBLINGS | style,
                         rect.left, rect.top, rect.width, rect.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + control)),
                         GetModuleHandleA(nullptr), nullptr);
}

HFONT MakeFont(const FontDefinition& definition, int dpi, LOGFONTA* record = nullptr) {
  LOGFONTA font{};
  font.lfHeight = ScaledToDpi(definition.height, dpi);
  font.lfWeight = definition.weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  lstrcpynA(font.lfFaceName, std::string(definition.face).c_str(), LF_FACESIZE);
  if (record) *record = font;
  return CreateFontIndirectA(&font);
}

// The virtual keys of the command table's keys.
constexpr UINT kVirtualKeys[] = {0, 'B', 'F', 'G', 'O', 'T', VK_F3, VK_PRIOR, VK_NEXT};
static_assert(std::size(kVirtualKeys) == static_cast<size_t>(Key::kPageDown) + 1);

bool Down(int key) { return GetKeyState(key) < 0; }

// The context menu's commands: the edit box's own, then the reader's.
enum MenuCommand : UINT {
  kUndo = 1,
  kCut,
  kCopy,
  kPaste,
  kSelectAll,
  kDetectEncoding,
  kFirstEncoding = 100,
  kFirstCommand = 200,
};

}  // namespace

UINT VirtualKeyOf(Key key) { return kVirtualKeys[static_cast<size_t>(key)]; }

MainWindow* TheMainWindow() { return Current(); }

MainWindow::~MainWindow() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  if (Current() == this) Current() = nullptr;
  if (edit_font_) DeleteObject(edit_font_);
  if (title_font_) DeleteObject(title_font_);
}

void InitialiseToolkit() {
  UseToolkit(&TheToolkit());
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA window{};
  window.cbSize = sizeof(window);
  window.lpfnWndProc = MainWindow::WindowProcedure;
  window.hInstance = instance;
  window.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  window.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
  window.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.lpszClassName = kWindowClass;
  RegisterClassExA(&window);
  WNDCLASSEXA title{};
  title.cbSize = sizeof(title);
  title.lpfnWndProc = DefWindowProcA;
  title.hInstance = instance;
  title.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  title.lpszClassName = kTitleClass;
  RegisterClassExA(&title);
  WNDCLASSEXA notice{};
  notice.cbSize = sizeof(notice);
  notice.lpfnWndProc = MainWindow::NoticeProcedure;
  notice.hInstance = instance;
  notice.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  notice.lpszClassName = kNoticeClass;
  RegisterClassExA(&notice);
}

bool MainWindow::Create(std::span<const EventBinding> bindings) {
  bindings_.assign(bindings.begin(), bindings.end());
  Current() = this;
  dpi_ = ScreenDpi();
  // The design's size at the screen's scale, centred on the screen, within its work area.
  const int width = Scaled(kMainWindowDefinition.outer_width);
  const int height = Scaled(kMainWindowDefinition.outer_height);
  const ControlRect outer = FitToArea({(GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                       (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height},
                                      WorkArea());
  window_ = CreateWindowExA(
      WS_EX_ACCEPTFILES, kWindowClass, std::string(kMainWindowDefinition.caption).c_str(),
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
      outer.left, outer.top, outer.width, outer.height, nullptr, nullptr, GetModuleHandleA(nullptr),
      this);
  if (!window_) {
    Current() = nullptr;
    return false;
  }
  gui_font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  edit_font_ = MakeFont(kEditFont, dpi_, &edit_font_record_);
  title_font_ = MakeFont(kTitleFont, dpi_);
  // Reverse definition order: the text view first, 按钮2 last.
  for (auto it = kControlTable.rbegin(); it != kControlTable.rend(); ++it)
    CreateControl(it->control);
  // A control defined earlier lies above a later one among those of the same parent.
  for (const ControlDefinition& row : kControlTable) {
    if (controls_[row.control]) {
      SetWindowPos(controls_[row.control], HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  DockStatusBar();
  for (const ControlDefinition& row : kControlTable) {
    if (controls_[row.control] && row.visible) ShowWindow(controls_[row.control], SW_SHOWNA);
  }
  SetTimer(window_, kTickTimer, RowOf(kTimers, 时钟1).interval_ms, nullptr);
  complete_ = true;
  return true;
}

void MainWindow::CreateControl(Control c) {
  const ControlDefinition& row = kControlTable[c];
  HWND parent = row.parent == Parent::kGroup ? controls_[分组框1] : window_;
  const std::string text(row.text);
  const ControlRect rect = Scaled({row.left, row.top, row.width, row.height});
  HWND hwnd = nullptr;
  switch (row.kind) {
    case ControlKind::kPushButton:
      hwnd = MakeChild("BUTTON", text.c_str(),
                       BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER | WS_TABSTOP, c, rect,
                       parent);
      break;
    case ControlKind::kTimer:
    case ControlKind::kFileDialog:
      return;  // no place on the screen: the timer starts with the window, the dialog when shown
    case ControlKind::kTransparentLabel:
      hwnd = MakeChild(kTitleClass, text.c_str(), 0, c, rect, parent);
      title_colour_ = RowOf(kTextColours, c).colour;
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TitleProcedure));
      break;
    case ControlKind::kLabel:
      hwnd = MakeChild("STATIC", text.c_str(), SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, c, rect,
                       parent);
      break;
    case ControlKind::kSlider: {
      const SliderDefinition& range = RowOf(kSliders, c);
      // Scaled, the thumb keeps its place in the middle of the slider.
      const DWORD thumb = dpi_ == kDesignDpi ? 0 : TBS_FIXEDLENGTH;
      hwnd = MakeChild(TRACKBAR_CLASSA, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP | thumb, c, rect,
                       parent);
      if (thumb) SendMessageA(hwnd, TBM_SETTHUMBLENGTH, Scaled(kSliderThumbLength), 0);
      SendMessageA(hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(range.minimum, range.maximum));
      SendMessageA(hwnd, TBM_SETPAGESIZE, 0, kSliderPageStep);
      SendMessageA(hwnd, TBM_SETLINESIZE, 0, kSliderLineStep);
      SendMessageA(hwnd, TBM_SETPOS, TRUE, range.position);
      slider_positions_[c] = range.position;
      break;
    }
    case ControlKind::kGroupBox:
      hwnd = MakeChild("BUTTON", text.c_str(), BS_GROUPBOX | WS_CLIPCHILDREN, c, rect, parent);
      group_default_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GroupProcedure)));
      break;
    case ControlKind::kStatusBar: {
      hwnd = MakeChild(STATUSCLASSNAMEA, "", SBARS_SIZEGRIP, c, rect, parent);
      std::array<int, kStatusPanels.size()> edges{};
      int edge = 0;
      for (size_t i = 0; i < kStatusPanels.size(); ++i) {
        edges[i] = Scaled(edge += kStatusPanels[i].width);
      }
      SendMessageA(hwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
      controls_[c] = hwnd;
      for (size_t i = 0; i < kStatusPanels.size(); ++i) {
        SetStatusText(static_cast<int>(i), std::string(kStatusPanels[i].text));
      }
      break;
    }
    case ControlKind::kEditBox:
      text_view_.Create(parent, kFirstControlId + c, rect.left, rect.top, rect.width, rect.height);
      hwnd = text_view_.hwnd();
      edit_default_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProcedure)));
      text_view_.SetTextColour(RowOf(kTextColours, c).colour);
      text_view_.SetBackColour(kEditBackColour);
      break;
  }
  controls_[c] = hwnd;
  HFONT font = row.kind == ControlKind::kEditBox            ? edit_font_
               : row.kind == ControlKind::kTransparentLabel ? title_font_
                                                            : gui_font_;
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!row.enabled) EnableWindow(hwnd, FALSE);
}

void MainWindow::Start() {
  Raise(kMainWindow, Event::kCreated);
  Raise(kMainWindow, Event::kPositionChanged);
  reported_size_ = {OuterWidth(), OuterHeight()};
  LayOutTopBarControls();
  Raise(kMainWindow, Event::kSizeChanged);
}

void MainWindow::Show() {
  if (shown_) return;
  shown_ = true;
  text_view_.Flush();
  ShowWindow(window_, show_maximised_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(last_focus_ && IsWindow(last_focus_) ? last_focus_ : text_view_.hwnd());
  UpdateWindow(window_);
}

void MainWindow::Focus(HWND control) {
  // Focus would activate the hidden window, a round of messages the first page waits for.
  if (!shown_) {
    last_focus_ = control;
    return;
  }
  SetFocus(control);
}

void MainWindow::Raise(Control source, Event event) {
  if (!complete_) return;  // nothing reaches a handler while the window is being built
  // While the window waits for work, only what keeps it drawn goes on.
  if (waiting_ && !PassesWhileWaiting(source, event)) return;
  ++handler_depth_;
  for (const EventBinding& binding : bindings_) {
    if (binding.source == source && binding.event == event && binding.handler) {
      binding.handler();
      break;
    }
  }
  if (--handler_depth_ == 0) text_view_.Flush();
}

void MainWindow::ShowAppendedSoon() {
  if (handler_depth_ > 0 || show_appended_posted_) return;
  show_appended_posted_ = true;
  PostMessageA(window_, kShowAppendedMessage, 0, 0);
}

int MainWindow::OuterWidth() const {
  RECT rect{};
  if (!window_ || IsIconic(window_) || !GetWindowRect(window_, &rect)) return 0;
  return rect.right - rect.left;
}

int MainWindow::OuterHeight() const {
  RECT rect{};
  if (!window_ || IsIconic(window_) || !GetWindowRect(window_, &rect)) return 0;
  return rect.bottom - rect.top;
}

WindowPlacement MainWindow::Placement() const {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ::GetWindowPlacement(window_, &placement);
  const RECT& normal = placement.rcNormalPosition;
  bool maximised = IsZoomed(window_) != 0;
  if (!IsWindowVisible(window_)) maximised = show_maximised_;
  if (IsIconic(window_)) maximised = (placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
  return {DesignOf(normal.right - normal.left), DesignOf(normal.bottom - normal.top), maximised};
}

void MainWindow::Place(const WindowPlacement& wanted) {
  const ControlRect area = WorkArea();
  const int area_width = area.width, area_height = area.height;
  const int width = std::clamp(Scaled(wanted.width), 1, area_width);
  const int height = std::clamp(Scaled(wanted.height), 1, area_height);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ::GetWindowPlacement(window_, &placement);
  // The normal place counts from the work area's corner.
  const int left = (area_width - width) / 2, top = (area_height - height) / 2;
  placement.rcNormalPosition = {left, top, left + width, top + height};
  if (IsWindowVisible(window_)) {
    placement.showCmd = wanted.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  } else {
    placement.showCmd = SW_HIDE;  // shown so by Start
    show_maximised_ = wanted.maximised;
  }
  ::SetWindowPlacement(window_, &placement);
}

void MainWindow::SetSliderPosition(Control c, int position) {
  if (c < 0 || c >= kControlCount || !controls_[c]) return;
  SendMessageA(controls_[c], TBM_SETPOS, TRUE, position);
  slider_positions_[c] = position;
}

void MainWindow::DockStatusBar() {
  if (controls_[状态条1]) SendMessageA(controls_[状态条1], WM_SIZE, 0, 0);
}

void MainWindow::LayOutTopBarControls() {
  if (IsIconic(window_)) return;
  RECT client{};
  GetClientRect(window_, &client);
  const TopBarLayout layout = LayOutTopBar(DesignOf(OuterWidth()), DesignOf(client.right));
  for (int c = 0; c < kControlCount; ++c) {
    const auto control = static_cast<Control>(c);
    if (!InTopBar(control) || !controls_[control]) continue;
    const ControlRect rect = Scaled(layout.rects[control]);
    RECT now{};
    GetWindowRect(controls_[control], &now);
    MapWindowPoints(nullptr, GetParent(controls_[control]), reinterpret_cast<POINT*>(&now), 2);
    // A control in place is left alone: each move is a round of messages, at every size event.
    if (ControlRect{now.left, now.top, now.right - now.left, now.bottom - now.top} == rect)
      continue;
    SetWindowPos(controls_[control], nullptr, rect.left, rect.top, rect.width, rect.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (layout.extra_height == top_bar_extra_) return;
  top_bar_extra_ = layout.extra_height;
  // The view begins below the bar and ends where it did.
  RECT view{};
  GetWindowRect(text_view_.hwnd(), &view);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&view), 2);
  const int top = Scaled(kControlTable[编辑框1].top + top_bar_extra_);
  SetWindowPos(text_view_.hwnd(), nullptr, view.left, top, view.right - view.left,
               std::max<int>(0, view.bottom - top), SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceNotice();
}

void MainWindow::ReportSizeIfChanged() {
  const SIZE outer{OuterWidth(), OuterHeight()};
  if (!complete_ || reported_size_.cx < 0 ||
      (outer.cx == reported_size_.cx && outer.cy == reported_size_.cy)) {
    return;
  }
  reported_size_ = outer;
  Raise(kMainWindow, Event::kSizeChanged);
}

void MainWindow::SetTitleColour(Colour colour) {
  title_colour_ = colour;
  HWND title = controls_[透明标签2];
  RECT rect{};
  GetWindowRect(title, &rect);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
  // What lies beneath is drawn first, then the label on top.
  RedrawWindow(window_, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::PaintTitle(HDC dc) {
  HWND title = controls_[透明标签2];
  RECT rect{};
  GetClientRect(title, &rect);
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  char text[256] = {};
  GetWindowTextA(title, text, sizeof(text));
  if (!text[0]) return;
  HGDIOBJ old = SelectObject(dc, title_font_ ? title_font_ : gui_font_);
  SetBkMode(dc, TRANSPARENT);
  constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  RECT shadow = rect;
  OffsetRect(&shadow, Scaled(kTitleShadowOffset), Scaled(kTitleShadowOffset));
  SetTextColor(dc, Rgb(kTitleShadowColour));
  DrawTextA(dc, text, -1, &shadow, kFormat);
  SetTextColor(dc, Rgb(title_colour_));
  DrawTextA(dc, text, -1, &rect, kFormat);
  SelectObject(dc, old);
}

void MainWindow::SetStatusText(int panel, const std::string& text) {
  if (!IsStatusPanel(panel)) return;
  const WPARAM border = kStatusPanels[panel].border == PanelBorder::kNone ? SBT_NOBORDERS : 0;
  if (IsUtf8WithHighBytes(text) || HasFourByteSequence(text) || GetACP() != 936) {
    SendMessageW(controls_[状态条1], SB_SETTEXTW, static_cast<WPARAM>(panel) | border,
                 reinterpret_cast<LPARAM>(ShownText(text).c_str()));
  } else {
    SendMessageA(controls_[状态条1], SB_SETTEXTA, static_cast<WPARAM>(panel) | border,
                 reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void MainWindow::SetEditFontSize(int points) {
  edit_font_record_.lfHeight = -FontPixelHeight(points, dpi_);
  HFONT font = CreateFontIndirectA(&edit_font_record_);
  text_view_.SetFont(font);
  if (edit_font_) DeleteObject(edit_font_);
  edit_font_ = font;
}

bool MainWindow::SelectControlStyle(int style) {
  const int before = control_style_;
  const bool flat = IsFlatStyle(style);
  control_style_ = flat ? style : 0;
  for (const ControlDefinition& row : kControlTable) {
    HWND hwnd = controls_[row.control];
    if (row.kind != ControlKind::kPushButton || !hwnd) continue;
    const LONG_PTR kind = flat ? BS_OWNERDRAW : BS_PUSHBUTTON;
    SetWindowLongPtrA(
        hwnd, GWL_STYLE,
        (GetWindowLongPtrA(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | kind);
  }
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return StyleSelectionResult(style, before);
}

void MainWindow::ShowNotice(const std::string& text) {
  last_notice_ = text;
  if (!notice_) {
    notice_ = CreateWindowExW(0, Wide(kNoticeClass).c_str(), L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                              0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  SetWindowTextW(notice_, ShownText(text).c_str());
  PlaceNotice();
  ShowWindow(notice_, SW_SHOWNA);
  SetTimer(window_, kNoticeTimer, kNoticeMs, nullptr);
}

void MainWindow::PlaceNotice() {
  if (!notice_) return;
  const int length = GetWindowTextLengthW(notice_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(notice_, text.data(), length + 1)));
  RECT view{};
  GetWindowRect(text_view_.hwnd(), &view);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&view), 2);
  const int view_width = view.right - view.left, view_height = view.bottom - view.top;
  const int pad_x = Scaled(kNoticePadX), pad_y = Scaled(kNoticePadY);
  RECT size{0, 0, std::max(1, view_width - 2 * pad_x), 0};
  HDC dc = GetDC(notice_);
  HGDIOBJ old = SelectObject(dc, gui_font_);
  DrawTextW(dc, text.c_str(), -1, &size, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(notice_, dc);
  const int width = size.right + 2 * pad_x, height = size.bottom + 2 * pad_y;
  // Centred across the view, a third of the way down, above it.
  SetWindowPos(notice_, HWND_TOP, view.left + std::max(0, (view_width - width) / 2),
               view.top + view_height / 3, width, height, SWP_NOACTIVATE);
  SetWindowRgn(notice_, CreateRoundRectRgn(0, 0, width + 1, height + 1, 12, 12), TRUE);
}

LRESULT CALLBACK MainWindow::NoticeProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, w, l);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT rect{};
  GetClientRect(hwnd, &rect);
  HBRUSH back = CreateSolidBrush(Rgb(kNoticeBack));
  FillRect(dc, &rect, back);
  DeleteObject(back);
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  MainWindow* window = Current();
  HGDIOBJ old = SelectObject(dc, window ? window->gui_font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  const int dpi = window ? window->dpi() : kDesignDpi;
  InflateRect(&rect, -ScaledToDpi(kNoticePadX, dpi), -ScaledToDpi(kNoticePadY, dpi));
  DrawTextW(dc, text.c_str(), -1, &rect, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(hwnd, &paint);
  return 0;
}

void MainWindow::HideNotice() {
  if (!notice_) return;
  KillTimer(window_, kNoticeTimer);
  ShowWindow(notice_, SW_HIDE);
}

void MainWindow::RunWhenQuiet(void (*work)()) {
  QuietWork& quiet =
      quiet_work_.try_emplace(work, QuietWork{kFirstQuietTimer + quiet_work_.size(), false})
          .first->second;
  quiet.waiting = true;
  SetTimer(window_, quiet.timer, kQuietMs, nullptr);  // a timer set again starts over
}

void MainWindow::RunQuietWork(UINT_PTR timer) {
  for (auto& [work, quiet] : quiet_work_) {
    if (quiet.timer != timer) continue;
    KillTimer(window_, timer);
    if (quiet.waiting) TheToolkit().RunWhenIdle(work);
    quiet.waiting = false;
  }
}

void MainWindow::HandedOver(std::string book) {
  if (!book.empty()) {
    handed_over_file_ = std::move(book);
    hand_over_pending_ = true;
  }
  PostMessageA(window_, kHandedOverMessage, 0, 0);
}

void MainWindow::DeliverHandOver() {
  KillTimer(window_, kHandOverTimer);
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
  if (!hand_over_pending_) return;
  // A dialog of the window's own disables it while it is open.
  if (waiting_ || !IsWindowEnabled(window_)) {
    SetTimer(window_, kHandOverTimer, kHandOverRetryMs, nullptr);
    return;
  }
  hand_over_pending_ = false;
  Raise(kMainWindow, Event::kBookHandedOver);
}

void MainWindow::NoteScroll() {
  if (!complete_ || scroll_report_posted_) return;
  const LRESULT first =
      CallWindowProcW(edit_default_, text_view_.hwnd(), EM_GETFIRSTVISIBLELINE, 0, 0);
  if (first == reported_scroll_) return;
  scroll_report_posted_ = true;
  PostMessageA(window_, kViewScrolledMessage, 0, 0);
}

void MainWindow::ClickIfEnabled(Control button) {
  if (controls_[button] && IsWindowEnabled(controls_[button])) Raise(button, Event::kClicked);
}

bool MainWindow::TranslateKey(const MSG& message) {
  if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  if (message.message == WM_XBUTTONUP) {
    ClickIfEnabled(GET_XBUTTON_WPARAM(message.wParam) == XBUTTON2 ? 按钮3 : 按钮2);
    return true;
  }
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const auto key = static_cast<UINT>(message.wParam);
  const bool control = Down(VK_CONTROL), shift = Down(VK_SHIFT), alt = Down(VK_MENU);
  const int modifiers = (control ? kCtrl : 0) | (shift ? kShift : 0) | (alt ? kAlt : 0);
  for (const CommandRow& command : kCommands) {
    if (command.keys.key == Key::kNone || command.keys.modifiers != modifiers ||
        kVirtualKeys[static_cast<size_t>(command.keys.key)] != key) {
      continue;
    }
    if (command.event == Event::kClicked) {
      ClickIfEnabled(command.source);
    } else {
      Raise(command.source, command.event);
    }
    return true;
  }
  if (key == VK_TAB && !control && !alt) {
    // The focus order is the reverse of the definition order; disabled controls are skipped.
    std::vector<HWND> order;
    for (auto it = kControlTable.rbegin(); it != kControlTable.rend(); ++it) {
      HWND hwnd = controls_[it->control];
      if (it->takes_focus && hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        order.push_back(hwnd);
      }
    }
    if (order.empty()) return true;
    const auto at = std::find(order.begin(), order.end(), GetFocus());
    size_t next = 0;
    if (at != order.end()) {
      const size_t i = static_cast<size_t>(at - order.begin());
      next = shift ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
    }
    SetFocus(order[next]);
    return true;
  }
  return false;
}

void MainWindow::ShowContextMenu(POINT screen) {
  context_line_ = text_view_.LineAt(screen);
  HMENU menu = CreatePopupMenu();
  HMENU encodings = CreatePopupMenu();
  const auto add = [](HMENU to, UINT id, const char* utf8, UINT flags = 0) {
    AppendMenuW(to, MF_STRING | flags, id, Wide(utf8).c_str());
  };
  HWND edit = text_view_.hwnd();
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const UINT no_selection = from == to ? MF_GRAYED : 0;
  add(menu, kUndo, "撤消(&U)", SendMessageW(edit, EM_CANUNDO, 0, 0) ? 0 : MF_GRAYED);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(menu, kCut, "剪切(&T)", no_selection);
  add(menu, kCopy, "复制(&C)", no_selection);
  add(menu, kPaste, "粘贴(&P)", IsClipboardFormatAvailable(CF_UNICODETEXT) ? 0 : MF_GRAYED);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(menu, kSelectAll, "全选(&A)");
  // The reader's commands, from the command table: the finders, then the chapter marks.
  for (const MenuPlace place : {MenuPlace::kFinders, MenuPlace::kChapters, MenuPlace::kLook}) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < kCommands.size(); ++i) {
      const CommandRow& row = kCommands[i];
      if (row.menu_place != place) continue;
      std::wstring text = GbkText(row.menu_text);
      if (row.keys.key != Key::kNone) text += L"\t" + Wide(KeyChordText(row.keys));
      if (row.event == Event::kEncodingChosen) {
        UINT id = kFirstEncoding;
        for (const TextEncoding encoding : kAllEncodings) {
          const std::string name(EncodingName(encoding));
          add(encodings, id++, name.c_str(), text_view_.encoding() == name ? MF_CHECKED : 0);
        }
        AppendMenuW(encodings, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(encodings, MF_STRING, kDetectEncoding, GbkText(kDetectEncodingText).c_str());
        AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(encodings),
                    text.c_str());
      } else {
        AppendMenuW(menu, MF_STRING, kFirstCommand + i, text.c_str());
      }
    }
  }
  const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                       screen.x, screen.y, 0, window_, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case kUndo:
      SendMessageW(edit, EM_UNDO, 0, 0);
      break;
    case kCut:
      SendMessageW(edit, WM_CUT, 0, 0);
      break;
    case kCopy:
      SendMessageW(edit, WM_COPY, 0, 0);
      break;
    case kPaste:
      SendMessageW(edit, WM_PASTE, 0, 0);
      break;
    case kSelectAll:
      SendMessageW(edit, EM_SETSEL, 0, -1);
      break;
    case kDetectEncoding:
      chosen_encoding_.clear();
      Raise(kMainWindow, Event::kEncodingChosen);
      break;
    default:
      if (chosen >= kFirstCommand && chosen < kFirstCommand + kCommands.size()) {
        Raise(kCommands[chosen - kFirstCommand].source, kCommands[chosen - kFirstCommand].event);
      } else if (chosen >= kFirstEncoding && chosen < kFirstEncoding + std::size(kAllEncodings)) {
        chosen_encoding_ = EncodingName(kAllEncodings[chosen - kFirstEncoding]);
        Raise(kMainWindow, Event::kEncodingChosen);
      }
  }
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->window_ = hwnd;
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return window ? window->Handle(message, w, l) : DefWindowProcA(hwnd, message, w, l);
}

LRESULT MainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED && l) {
        for (const ControlDefinition& row : kControlTable) {
          if (controls_[row.control] == reinterpret_cast<HWND>(l) &&
              row.kind == ControlKind::kPushButton) {
            Raise(row.control, Event::kClicked);
            return 0;
          }
        }
      }
      break;
    case WM_HSCROLL:
      for (const SliderDefinition& slider : kSliders) {
        if (controls_[slider.control] != reinterpret_cast<HWND>(l)) continue;
        // The end of an action reports nothing new; every other step is a change.
        if (LOWORD(w) == TB_ENDTRACK) return 0;
        slider_positions_[slider.control] =
            static_cast<int>(SendMessageA(controls_[slider.control], TBM_GETPOS, 0, 0));
        Raise(slider.control, Event::kPositionChanged);
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (const AccentColours* accents = FlatAccents(control_style_);
          accents && item->CtlType == ODT_BUTTON) {
        DrawFlatButton(*item, *accents);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(l) == text_view_.hwnd()) {
        return reinterpret_cast<LRESULT>(text_view_.Paint(reinterpret_cast<HDC>(w)));
      }
      break;
    case kViewScrolledMessage:
      scroll_report_posted_ = false;
      reported_scroll_ = SendMessageW(text_view_.hwnd(), EM_GETFIRSTVISIBLELINE, 0, 0);
      Raise(kMainWindow, Event::kViewScrolled);
      return 0;
    case kHandedOverMessage:
      DeliverHandOver();
      return 0;
    case kShowAppendedMessage:
      show_appended_posted_ = false;
      if (handler_depth_ == 0) text_view_.Flush();
      return 0;
    case WM_TIMER:
      if (w == kTickTimer) Raise(时钟1, Event::kTick);
      if (w == kHandOverTimer) DeliverHandOver();
      if (w >= kFirstQuietTimer) RunQuietWork(w);
      if (w == kNoticeTimer) HideNotice();
      return 0;
    case WM_SIZE:
      DockStatusBar();
      if (complete_) LayOutTopBarControls();
      ReportSizeIfChanged();
      return 0;
    case WM_MOVE:
      if (reported_size_.cx >= 0) Raise(kMainWindow, Event::kPositionChanged);
      return 0;
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(w);
      char path[MAX_PATH] = {};
      static const auto query =
          SystemFunction<UINT(WINAPI*)(HDROP, UINT, LPSTR, UINT)>("shell32.dll", "DragQueryFileA");
      static const auto finish = SystemFunction<void(WINAPI*)(HDROP)>("shell32.dll", "DragFinish");
      const UINT length = query ? query(drop, 0, path, MAX_PATH) : 0;
      if (finish) finish(drop);
      if (length == 0) return 0;
      dropped_file_.assign(path, length);
      Raise(kMainWindow, Event::kFileDropped);
      return 0;
    }
    case WM_ACTIVATE:
      // The control that had the focus when the window lost it gets it back; at first, the
      // text view.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) last_focus_ = focus;
        return 0;
      }
      if (!last_focus_ || !IsWindow(last_focus_)) last_focus_ = text_view_.hwnd();
      SetFocus(last_focus_);
      return 0;
    case WM_CLOSE:
      // What waited for a quiet moment is done while the window can still tell it.
      for (auto& [work, quiet] : quiet_work_) {
        if (!quiet.waiting) continue;
        KillTimer(window_, quiet.timer);
        quiet.waiting = false;
        work();
      }
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kTickTimer);
      complete_ = false;
      Current() = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window_, message, w, l);
}

LRESULT CALLBACK MainWindow::GroupProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  MainWindow* window = Current();
  switch (message) {
    // The group box holds the top bar: what its controls report goes to the window.
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (window) return SendMessageA(window->window_, message, w, l);
      break;
    case WM_ERASEBKGND: {
      // The box's own class paints no background: between its controls it would stay black.
      RECT rect{};
      GetClientRect(hwnd, &rect);
      FillRect(reinterpret_cast<HDC>(w), &rect, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT:
      if (const AccentColours* accents = window ? FlatAccents(window->control_style_) : nullptr) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT rect{};
        GetClientRect(hwnd, &rect);
        TEXTMETRICA metrics{};
        HGDIOBJ old = SelectObject(dc, window->gui_font_);
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        rect.top += metrics.tmHeight / 2;
        FrameRect(dc, rect, Rgb(accents->group_frame));
        EndPaint(hwnd, &paint);
        return 0;
      }
      break;
  }
  return CallWindowProcA(window ? window->group_default_ : DefWindowProcA, hwnd, message, w, l);
}

LRESULT CALLBACK MainWindow::EditProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  MainWindow* window = Current();
  if (!window) return DefWindowProcW(hwnd, message, w, l);
  const LRESULT result = EditMessage(window, hwnd, message, w, l);
  // Whatever moved the view (keys, wheel, scroll bar, the program's own calls) passed here.
  if (Current() == window) window->NoteScroll();
  return result;
}

LRESULT MainWindow::EditMessage(MainWindow* window, HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CONTEXTMENU: {
      POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (at.x == -1 && at.y == -1) {  // from the keyboard: at the caret
        GetCaretPos(&at);
        ClientToScreen(hwnd, &at);
      }
      window->ShowContextMenu(at);
      return 0;
    }
    case WM_KEYDOWN:
      if ((w == VK_NEXT || w == VK_PRIOR) && !Down(VK_CONTROL) && !Down(VK_SHIFT) &&
          !Down(VK_MENU)) {
        // A page key that moves neither the view nor the caret stands at the page's edge:
        // it goes on to the next page (PageDown) or back (PageUp).
        const int scrolled = GetScrollPos(hwnd, SB_VERT);
        DWORD caret = 0;
        SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        const LRESULT result = CallWindowProcW(window->edit_default_, hwnd, message, w, l);
        DWORD after = 0;
        SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&after), 0);
        if (GetScrollPos(hwnd, SB_VERT) == scrolled && after == caret) {
          if (w == VK_NEXT) {
            window->ClickIfEnabled(按钮3);
          } else if (IsWindowEnabled(window->controls_[按钮2])) {
            // Reading on upwards: the page before, from its end.
            window->Raise(kMainWindow, Event::kScrolledPastTop);
          }
        }
        return result;
      }
      break;
    case WM_NCPAINT:
      if (const AccentColours* accents = FlatAccents(window->control_style_)) {
        const LRESULT result = CallWindowProcW(window->edit_default_, hwnd, message, w, l);
        HDC dc = GetWindowDC(hwnd);
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        OffsetRect(&rect, -rect.left, -rect.top);
        FrameRect(dc, rect, IsWindowEnabled(hwnd) ? Rgb(accents->edit_frame) : DisabledFrame());
        InflateRect(&rect, -1, -1);
        FrameRect(dc, rect, GetSysColor(COLOR_WINDOW));
        ReleaseDC(hwnd, dc);
        return result;
      }
      break;
  }
  return CallWindowProcW(window->edit_default_, hwnd, message, w, l);
}

LRESULT CALLBACK MainWindow::TitleProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  MainWindow* window = Current();
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (window) window->PaintTitle(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint fills what lies beneath
    case WM_NCHITTEST:
      return HTTRANSPARENT;
  }
  return DefWindowProcA(hwnd, message, w, l);
}

}  // namespace sablorin::win32

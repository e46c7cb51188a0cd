// The Win32 toolkit in process, on a real window under the system (Wine in CI): the window's
// texts byte for byte, and the rules every toolkit keeps.
#include "shell_win32/win32_toolkit.h"

#include <windows.h>
// The common controls need the declarations of windows.h before them.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "handlers/window_events.h"
#include "reader/settings.h"
#include "shell_win32/main_window.h"
#include "shell_win32/screen.h"
#include "support/temp_dir.h"
#include "toolkit/toolkit.h"
#include "toolkit/top_bar.h"
#include "toolkit/window_design.h"

namespace sablorin {
namespace {

int g_ticks = 0;
void CountTick() { ++g_ticks; }
void AppendThreeLines() {
  for (const char* line : {"a\r\n", "b\r\n", "\xD6\xD0\xCE\xC4\r\n" /* 中文 */}) {
    AppendEditText(编辑框1, line);
  }
}

constexpr EventBinding kBindings[] = {
    {kMainWindow, Event::kCreated, WindowCreated},
    {kMainWindow, Event::kSizeChanged, WindowSizeChanged},
    {时钟1, Event::kTick, CountTick},
    {按钮1, Event::kClicked, AppendThreeLines},
};

class Win32ToolkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static testing::TempDir dir;
    SetProgramDirectoryForTesting(dir.path());
    win32::InitialiseToolkit();
    CreateMainWindow(kBindings);
  }
  static void TearDownTestSuite() { DestroyWindow(Window().hwnd()); }
  static win32::MainWindow& Window() { return *win32::TheMainWindow(); }
  static HWND Hwnd(Control c) { return Window().control(c); }
  static std::string Text(HWND hwnd) {
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof(text));
    return text;
  }
  static std::string EditText() {
    const int length = GetWindowTextLengthW(Hwnd(编辑框1));
    std::string bytes(static_cast<size_t>(length) * 2 + 1, '\0');
    const int n = GetWindowTextA(Hwnd(编辑框1), bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(n));
    return bytes;
  }
  static RECT Rect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
  }
};

TEST_F(Win32ToolkitTest, TheWindowsTextsAreTheDesignsBytes) {
  EXPECT_EQ(Text(Window().hwnd()), kMainWindowDefinition.caption);
  for (const ControlDefinition& row : kControlTable) {
    if (!Hwnd(row.control) || row.kind == ControlKind::kStatusBar) continue;
    EXPECT_EQ(Text(Hwnd(row.control)), row.text) << kControlNames[row.control];
    EXPECT_EQ(IsWindowEnabled(Hwnd(row.control)) != FALSE, row.enabled)
        << kControlNames[row.control];
  }
  for (size_t panel = 0; panel < kStatusPanels.size(); ++panel) {
    if (panel == 2) continue;  // the stored page start, empty in a first run
    char text[256] = {};
    SendMessageA(Hwnd(状态条1), SB_GETTEXTA, panel, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), kStatusPanels[panel].text) << "panel " << panel;
  }
  for (const SliderDefinition& slider : kSliders) {
    HWND hwnd = Hwnd(slider.control);
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETRANGEMIN, 0, 0), slider.minimum);
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETRANGEMAX, 0, 0), slider.maximum);
    EXPECT_EQ(GetSliderPosition(slider.control), slider.position);
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETPAGESIZE, 0, 0), kSliderPageStep);
  }
}

TEST_F(Win32ToolkitTest, TheWindowHasItsDesignSizeAndTheTextViewFollowsIt) {
  EXPECT_EQ(GetWindowWidth(), kMainWindowDefinition.outer_width);
  EXPECT_EQ(GetWindowHeight(), kMainWindowDefinition.outer_height);
  const RECT view = Rect(Hwnd(编辑框1));
  EXPECT_EQ(view.right - view.left, 874);
  EXPECT_EQ(view.bottom - view.top, 557);
  EXPECT_EQ(SendMessageA(Hwnd(状态条1), SB_GETPARTS, 0, 0), 6);
}

TEST_F(Win32ToolkitTest, SizesAreClampedAndPanelsOutOfRangeIgnored) {
  SetControlHeight(按钮1, -40);
  EXPECT_EQ(Rect(Hwnd(按钮1)).bottom - Rect(Hwnd(按钮1)).top, 0);
  SetControlHeight(按钮1, 40000);
  EXPECT_EQ(Rect(Hwnd(按钮1)).bottom - Rect(Hwnd(按钮1)).top, kLargestControlSize);
  SetControlHeight(按钮1, 32);
  SetStatusText(状态条1, 6, "x");
  SetStatusText(状态条1, -1, "x");
  SetStatusText(状态条1, 0, "\xCA\xD7\xD2\xB3" /* 首页 */);
  char text[64] = {};
  SendMessageA(Hwnd(状态条1), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "\xCA\xD7\xD2\xB3");
}

TEST_F(Win32ToolkitTest, AppendsAreGatheredUntilTheHandlerReturns) {
  ClearEditText(编辑框1);
  AppendEditText(编辑框1, "not yet\r\n");
  EXPECT_EQ(EditText(), "") << "gathered, not shown line by line";
  Window().Raise(按钮1, Event::kClicked);  // the handler appends three more
  EXPECT_EQ(EditText(), "not yet\r\na\r\nb\r\n\xD6\xD0\xCE\xC4\r\n");
  DWORD start = 0, end = 0;
  SendMessageW(Hwnd(编辑框1), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, static_cast<DWORD>(GetWindowTextLengthW(Hwnd(编辑框1)))) << "caret at the end";
  // A GB18030 four-byte character, which code page 936 lacks, shows too.
  ClearEditText(编辑框1);
  AppendEditText(编辑框1, "\x90\x30\x81\x30");
  Window().Raise(kMainWindow, Event::kPositionChanged);  // no handler: the text shows
  wchar_t wide[8] = {};
  GetWindowTextW(Hwnd(编辑框1), wide, 8);
  EXPECT_EQ(std::wstring(wide), std::wstring(L"\xD800\xDC00"));
}

TEST_F(Win32ToolkitTest, FontSizeFollowsTheScreensDotsPerInch) {
  SetEditFontSize(编辑框1, 12);
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Hwnd(编辑框1), WM_GETFONT, 0, 0)), sizeof(font),
             &font);
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(font.lfHeight, -MulDiv(12, dpi, 72));
  EXPECT_STREQ(font.lfFaceName, "\xCB\xCE\xCC\xE5") << "宋体, as designed";
}

TEST_F(Win32ToolkitTest, TheFlatStyleIsReportedAndTheTimerTicks) {
  EXPECT_TRUE(SelectControlStyle(3));
  EXPECT_TRUE(SelectControlStyle(0)) << "a style had been installed";
  EXPECT_FALSE(SelectControlStyle(0));
  EXPECT_TRUE(SelectControlStyle(3));
  const int before = g_ticks;
  const DWORD until = GetTickCount() + 2000;
  while (g_ticks == before && GetTickCount() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    win32::TheToolkit().ProcessPendingEvents();
  }
  EXPECT_GT(g_ticks, before);
}

// The notice is a label over the text view: it goes and moves with the window, and stays
// centred across the view as the view changes its size.
TEST_F(Win32ToolkitTest, ANoticeLiesCentredOverTheTextView) {
  ShowNotice("\xE5\xB7\xB2\xE5\x88\xB0\xE4\xB9\xA6\xE6\x9C\xAB" /* 已到书末, UTF-8 */);
  win32::TheToolkit().ProcessPendingEvents();
  HWND notice = Window().notice();
  ASSERT_TRUE(IsWindowVisible(notice));
  EXPECT_EQ(GetAncestor(notice, GA_ROOT), Window().hwnd());
  wchar_t text[16] = {};
  GetWindowTextW(notice, text, 16);
  EXPECT_EQ(std::wstring(text), std::wstring(L"\x5DF2\x5230\x4E66\x672B"));
  const RECT view_before = Rect(Hwnd(编辑框1));
  for (const int width : {400, 874}) {
    SetControlWidth(编辑框1, width);
    const RECT shown = Rect(notice), view = Rect(Hwnd(编辑框1));
    EXPECT_NEAR((shown.left + shown.right) / 2, (view.left + view.right) / 2, 1) << width;
    EXPECT_EQ(shown.top, view.top + (view.bottom - view.top) / 3) << width;
  }
  EXPECT_EQ(Rect(Hwnd(编辑框1)).right, view_before.right);
}

struct ShelfSeen {
  std::wstring name, percent, tip;
} g_shelf;

std::wstring Cell(HWND list, int item, int column) {
  wchar_t text[MAX_PATH] = {};
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = text;
  cell.cchTextMax = MAX_PATH;
  SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&cell));
  return text;
}

// Reads the shelf as shown, asks for the second row's tip, then opens that row.
void CALLBACK ReadShelfAndOpenTheSecondBook(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND dialog = FindWindowW(nullptr, L"\x4E66\x67B6" /* 书架 */);
  HWND list = FindWindowExW(dialog, nullptr, WC_LISTVIEWW, nullptr);
  g_shelf.name = Cell(list, 0, 0);
  g_shelf.percent = Cell(list, 0, 1);
  wchar_t tip[MAX_PATH] = {};
  NMLVGETINFOTIPW info{};
  info.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), LVN_GETINFOTIPW};
  info.pszText = tip;
  info.cchTextMax = MAX_PATH;
  info.iItem = 1;
  SendMessageW(dialog, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  g_shelf.tip = tip;
  LVITEMW second{};
  second.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  second.state = second.stateMask;
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&second));
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Win32ToolkitTest, TheShelfListsEachBookByNameWithItsPathAsTheTip) {
  const std::vector<ShelfRow> rows = {
      {"C:\\\xCA\xE9\\\xBC\xD7.txt" /* C:\书\甲.txt */, 42, 1700000000, false, true},
      {"D:\\\xCA\xE9\\\xD2\xD2.txt" /* D:\书\乙.txt */, 100, 1700000000, true},
  };
  SetTimer(nullptr, 0, 100, ReadShelfAndOpenTheSecondBook);
  EXPECT_EQ(ShowBookshelf(rows, [](size_t) { return false; }), std::optional<size_t>(1));
  EXPECT_EQ(g_shelf.name, L"\x7532.txt\xFF08\x6587\x4EF6\x4E0D\x5728\xFF09") << "missing";
  EXPECT_EQ(g_shelf.percent, L"42%");
  EXPECT_EQ(g_shelf.tip, L"D:\\\x4E66\\\x4E59.txt");
}

TEST_F(Win32ToolkitTest, AMinimisedWindowMeasuresNothing) {
  ShowWindow(Window().hwnd(), SW_MINIMIZE);
  win32::TheToolkit().ProcessPendingEvents();
  EXPECT_EQ(GetWindowWidth(), 0);
  EXPECT_EQ(GetWindowHeight(), 0);
  ShowWindow(Window().hwnd(), SW_RESTORE);
  win32::TheToolkit().ProcessPendingEvents();
  EXPECT_EQ(GetWindowWidth(), kMainWindowDefinition.outer_width);
}

// The window made for a screen of twice the design's dots per inch (the test's own screen
// keeps its dpi: only the window's scale is asked for).
class Win32ScaledWindowTest : public ::testing::Test {
 protected:
  static constexpr int kDpi = 192;
  static void SetUpTestSuite() {
    static testing::TempDir dir;
    SetProgramDirectoryForTesting(dir.path());
    win32::InitialiseToolkit();
    win32::SetScreenDpiForTesting(kDpi);
    CreateMainWindow(kBindings);
  }
  static void TearDownTestSuite() {
    DestroyWindow(win32::TheMainWindow()->hwnd());
    win32::SetScreenDpiForTesting(0);
  }
  static win32::MainWindow& Window() { return *win32::TheMainWindow(); }
  // A control's rect within its parent's inside.
  static ControlRect Placed(Control c) {
    HWND hwnd = Window().control(c);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  static ControlRect Twice(ControlRect rect) {
    return {2 * rect.left, 2 * rect.top, 2 * rect.width, 2 * rect.height};
  }
  static LONG FontHeight(Control c) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Window().control(c), WM_GETFONT, 0, 0)),
               sizeof(font), &font);
    return font.lfHeight;
  }
};

TEST_F(Win32ScaledWindowTest, TheWindowIsTheDesignTwiceOverFittedToTheWorkArea) {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const int width = std::min<int>(2 * kMainWindowDefinition.outer_width, area.right - area.left);
  const int height = std::min<int>(2 * kMainWindowDefinition.outer_height, area.bottom - area.top);
  EXPECT_EQ(Window().OuterWidth(), width);
  EXPECT_EQ(Window().OuterHeight(), height);
  EXPECT_EQ(GetWindowWidth(), DesignOfScaled(width, kDpi)) << "the handlers see design sizes";

  // Narrower than designed: the top bar wraps, each control twice its wrapped size, and the
  // text view begins below it.
  RECT client{};
  GetClientRect(Window().hwnd(), &client);
  const TopBarLayout layout =
      LayOutTopBar(DesignOfScaled(width, kDpi), DesignOfScaled(client.right, kDpi));
  ASSERT_GT(layout.extra_height, 0) << "the test screen is narrower than twice the design";
  for (const ControlDefinition& row : kControlTable) {
    if (InTopBar(row.control)) {
      EXPECT_EQ(Placed(row.control), Twice(layout.rects[row.control]))
          << kControlNames[row.control];
    }
  }
  const ControlRect view = Placed(编辑框1), group = Placed(分组框1);
  EXPECT_EQ(view.top, 2 * (kControlTable[编辑框1].top + layout.extra_height));
  EXPECT_GE(view.top, group.top + group.height);
  EXPECT_EQ(view.width, 2 * (GetWindowWidth() - 3)) << "as the size handler asked";

  std::array<int, kStatusPanels.size()> edges{};
  ASSERT_EQ(SendMessageA(Window().control(状态条1), SB_GETPARTS, edges.size(),
                         reinterpret_cast<LPARAM>(edges.data())),
            static_cast<LRESULT>(edges.size()));
  int edge = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i], 2 * (edge += kStatusPanels[i].width)) << "panel " << i;
  }

  EXPECT_EQ(FontHeight(编辑框1), 2 * kEditFont.height);
  SetEditFontSize(编辑框1, 12);
  EXPECT_EQ(FontHeight(编辑框1), -32) << "12 points at 192 dpi";
}

TEST_F(Win32ScaledWindowTest, PlacesAndSizesGivenByTheHandlersAreDesignSizes) {
  SetWindowPlacement({400, 300, false});
  win32::TheToolkit().ProcessPendingEvents();
  EXPECT_EQ(Window().OuterWidth(), 800);
  EXPECT_EQ(Window().OuterHeight(), 600);
  const WindowPlacement placement = GetWindowPlacement();
  EXPECT_EQ(placement.width, 400);
  EXPECT_EQ(placement.height, 300);
  SetControlWidth(编辑框1, 250);
  EXPECT_EQ(Placed(编辑框1).width, 500);
  // Narrower still: a slider row more, and the text view lower, ending where it did.
  const ControlRect view = Placed(编辑框1);
  SetWindowPlacement({340, 300, false});
  win32::TheToolkit().ProcessPendingEvents();
  const ControlRect narrower = Placed(编辑框1);
  EXPECT_GT(narrower.top, view.top);
  EXPECT_EQ(narrower.top, 2 * (kControlTable[编辑框1].top + Window().top_bar_extra()));
  EXPECT_EQ(narrower.top + narrower.height, view.top + view.height);
}

}  // namespace
}  // namespace sablorin

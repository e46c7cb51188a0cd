// The floor for a page on Windows: a bare Win32 window of the reader's size with a multi-line
// edit box where the reader's text view lies, in the reader's font, that shows the first 600
// lines of a GBK book as it starts and the next 600 at each Ctrl+PageDown, each page read in
// 64 KiB blocks and set in one SetWindowTextA. Usage: page_floor_win32 BOOK
#include <windows.h>

#include <cstdlib>
#include <string>

#include "toolkit/window_design.h"

namespace {

constexpr int kPageLines = 600;
constexpr DWORD kReadBytes = 64 * 1024;
constexpr int kFontPoints = 12;  // the font size slider's first position

HANDLE g_book = INVALID_HANDLE_VALUE;
LONGLONG g_offset = 0;
HWND g_edit = nullptr;

void ShowNextPage() {
  // The reader's page: 600 whole lines, however many bytes they take, read in blocks.
  std::string bytes;
  size_t end = 0;
  int lines = 0;
  LARGE_INTEGER at;
  at.QuadPart = g_offset;
  SetFilePointerEx(g_book, at, nullptr, FILE_BEGIN);
  while (lines < kPageLines) {
    const size_t had = bytes.size();
    bytes.resize(had + kReadBytes);
    DWORD read = 0;
    ReadFile(g_book, bytes.data() + had, kReadBytes, &read, nullptr);
    bytes.resize(had + read);
    for (size_t feed; lines < kPageLines && (feed = bytes.find('\n', end)) != std::string::npos;
         ++lines) {
      end = feed + 1;
    }
    if (read == 0) {
      end = bytes.size();
      break;
    }
  }
  bytes.resize(end);
  g_offset += static_cast<LONGLONG>(end);
  SetWindowTextA(g_edit, bytes.c_str());
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  g_book = CreateFileA(__argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  if (g_book == INVALID_HANDLE_VALUE) return 1;
  WNDCLASSA type{};
  type.lpfnWndProc = Procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = "floor";
  RegisterClassA(&type);
  using sablorin::kControlTable, sablorin::kMainWindowDefinition;
  HWND window =
      CreateWindowExA(0, "floor", "Sablorin floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, kMainWindowDefinition.outer_width,
                      kMainWindowDefinition.outer_height, nullptr, nullptr, instance, nullptr);
  const sablorin::ControlDefinition& view = kControlTable[sablorin::编辑框1];
  g_edit = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, view.left,
      view.top, view.width, view.height, window, nullptr, instance, nullptr);
  SendMessageW(g_edit, EM_SETLIMITTEXT, 0, 0);
  HDC dc = GetDC(window);
  const int height = -MulDiv(kFontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(window, dc);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           PROOF_QUALITY, 0, "\xCB\xCE\xCC\xE5" /* 宋体 */);
  SendMessageW(g_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowNextPage();
  ShowWindow(window, SW_SHOW);
  SetFocus(g_edit);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_NEXT && GetKeyState(VK_CONTROL) < 0) {
      ShowNextPage();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

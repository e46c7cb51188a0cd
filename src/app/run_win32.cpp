// The program's start on Windows: the window classes, then the start routine.
#include <windows.h>
// The C library's descriptors and the system's handles.
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/start_up.h"
#include "shell_win32/main_window.h"

namespace sablorin {
namespace {

// Whether the C library writes the stream nowhere, as in a window program started without
// redirection.
bool WritesNowhere(std::FILE* stream) {
  const int descriptor = _fileno(stream);
  const intptr_t handle = descriptor < 0 ? -1 : _get_osfhandle(descriptor);
  return handle == -1 || handle == -2 || handle == 0;
}

UINT g_console_code_page = 0;
std::FILE* g_console = nullptr;
// At exit, before the C library flushes what is left: the text goes out in the code page it
// was written for.
void RestoreConsoleCodePage() {
  std::fflush(g_console);
  SetConsoleOutputCP(g_console_code_page);
}

}  // namespace

// A window program gets no output of its own: what is not redirected goes to the console of
// the program that started it, if that has one.
TextStreams PrepareTextOutput(bool utf8) {
  TextStreams streams{stdout, stderr};
  const bool out = WritesNowhere(stdout), errors = WritesNowhere(stderr);
  if (!out && !errors) return streams;
  // Denied: this process has a console already (Wine gives a window program its parent's).
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
    return streams;
  }
  std::FILE* console = _wfopen(L"CONOUT$", L"w");
  if (!console) return streams;
  if (out) streams.out = console;
  if (errors) streams.errors = console;
  // The reports and their errors are UTF-8: the console reads them so while this run writes,
  // then as before.
  if (utf8) {
    g_console = console;
    g_console_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreConsoleCodePage);
  }
  return streams;
}

int RunWithToolkit(int, char**, const std::function<int()>& start) {
  win32::InitialiseToolkit();
  return start();
}

}  // namespace sablorin

// The program started from a console, as a window program is there: with no output of its
// own, what the command line asks for must still reach that console.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace sablorin {
namespace {

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The build gives the program's path as the build machine names it.
std::wstring ProgramPath() {
  std::wstring path = L"Z:" + Widened(SABLORIN_PROGRAM);
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

HANDLE Screen() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console of this test, made once, its screen cleared and its cursor home.
void CleanConsole() {
  static const bool made = (FreeConsole(), AllocConsole() != FALSE);
  EXPECT_TRUE(made);
  HANDLE screen = Screen();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  DWORD written = 0;
  FillConsoleOutputCharacterW(screen, L' ', info.dwSize.X * info.dwSize.Y, {0, 0}, &written);
  SetConsoleCursorPosition(screen, {0, 0});
  CloseHandle(screen);
}

// Runs the program with `arguments` on the console, with no standard handles, as a window
// program started there gets; gives what the console shows, its lines joined by spaces.
std::wstring RunOnAConsole(const std::wstring& arguments, DWORD expected_status = 0) {
  CleanConsole();
  const UINT code_page = GetConsoleOutputCP();
  STARTUPINFOW start{};
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + ProgramPath() + L"\" " + arguments;
  EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &start, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  EXPECT_EQ(status, expected_status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(GetConsoleOutputCP(), code_page) << "the console's code page is as it was";
  HANDLE screen = Screen();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  std::wstring shown;
  for (SHORT row = 0; row < 4; ++row) {
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), info.dwSize.X, {0, row}, &read);
    line.resize(read);
    shown += line.substr(0, line.find_last_not_of(L' ') + 1) + L' ';
  }
  CloseHandle(screen);
  return shown;
}

TEST(ConsoleOutput, HelpAndHeadingsReachTheConsoleTheProgramWasStartedFrom) {
  EXPECT_EQ(RunOnAConsole(L"--help").rfind(L"Usage: sablorin [FILE]", 0), 0u);

  testing::TempDir dir;
  std::ofstream(dir.path() + "/book.txt", std::ios::binary)
      << "\xB5\xDA\xD2\xBB\xD5\xC2 \xBF\xAA\xCA\xBC\r\n" /* 第一章 开始, GBK */ << "text\r\n";
  const std::wstring shown = RunOnAConsole(L"--chapters " + Widened(dir.path() + "\\book.txt"));
  EXPECT_EQ(shown.rfind(L"0", 0), 0u);
  EXPECT_NE(shown.find(L"\x7B2C\x4E00\x7AE0 \x5F00\x59CB"), std::wstring::npos);
}

// The path comes from the command line in the system's code page; the console shows it right
// whichever code page the report writes in.
TEST(ConsoleOutput, ABookThatCannotBeReadIsNamedInTheConsolesCharacters) {
  testing::TempDir dir;
  const std::wstring book = Widened(dir.path()) + L"\\\x4E66.txt";  // 书.txt, not there
  for (const wchar_t* report : {L"--chapters \"", L"--encoding \""}) {
    const std::wstring shown = RunOnAConsole(report + book + L"\"", 2);
    EXPECT_EQ(shown.rfind(L"sablorin: cannot read ", 0), 0u) << report;
    EXPECT_NE(shown.find(L"\\\x4E66.txt: "), std::wstring::npos) << report << ": " << shown.size();
  }
}

}  // namespace
}  // namespace sablorin

#include "reader/page_navigation.h"

#include <cstring>
#include <vector>

#include "reader/book_file.h"
#include "reader/settings.h"
#include "reader/text.h"
#include "shell/toolkit.h"

namespace sablorin {
namespace {

constexpr char kFirstPageMark[] = "\xCA\xD7\xD2\xB3";  // 首页
// 无法打开这本书：
constexpr char kCannotOpen[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xD5\xE2\xB1\xBE\xCA\xE9\xA3\xBA";
constexpr char kReason[] = "\xD4\xAD\xD2\xF2\xA3\xBA";  // 原因：

std::string Setting(const char* section) { return ReadSetting(section, "1", ""); }
void StoreSetting(const char* section, const std::string& value) {
  WriteSetting(section, "1", value);
}

// Why a book did not open, in the program's language.
std::string DescribeOpenFailure(const os::OpenResult& failure) {
  switch (failure.error) {
    case os::OpenError::kNotFound:
      return "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA";  // 文件不存在
    case os::OpenError::kNoPermission:
      // 没有读取这个文件的权限
      return "\xC3\xBB\xD3\xD0\xB6\xC1\xC8\xA1\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xC8\xA8\xCF"
             "\xDE";
    case os::OpenError::kDirectory:
      // 这是一个文件夹，不是文件
      return "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xB2\xBB\xCA\xC7\xCE"
             "\xC4\xBC\xFE";
    case os::OpenError::kNotRegularFile:
      return "\xD5\xE2\xB2\xBB\xCA\xC7\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE";  // 这不是普通文件
    default:
      return ConcatText("\xCF\xB5\xCD\xB3\xB4\xED\xCE\xF3\xA3\xBA",  // 系统错误：
                        std::strerror(failure.system_error));
  }
}

// The book on display gives way to the one just opened.
void ReplaceBook(int32_t book) {
  CloseBook(BookHandle);
  BookHandle = book;
}

}  // namespace

int32_t StoredOffset(const std::string& text) {
  return static_cast<int32_t>(static_cast<uint32_t>(TruncateToInteger(TextToNumber(text))));
}

void LoadPage() {
  do {
    const std::string line = ReadLine(BookHandle);
    AppendEditText(编辑框1, ConcatText(line, "\r\n"));
    LinesRead = LinesRead + 1;
    LastPosition = GetPosition(BookHandle);
    SeekTo(BookHandle, 1, LastPosition);
  } while (LinesRead < kPageLineCount);
  LinesRead = 0;
  ShowEditTextStart(编辑框1);
}

void ChooseBookClicked() {
  // A cancelled dialog leaves everything as it was.
  if (!ShowOpenDialog(通用对话框2)) return;
  const std::string path = GetDialogFileName(通用对话框2);
  if (!path.empty() && FindText(path, "txt", 1, false) != -1) {
    // The book is opened first, so that one that cannot be read changes nothing.
    os::OpenResult failure;
    const int32_t book = OpenBook(path, &failure);
    if (book == 0) {
      ShowWarning({kCannotOpen, path, ConcatText(kReason, DescribeOpenFailure(failure))});
      return;
    }
    ReplaceBook(book);
    if (CompareText(Setting("suming"), path) != 0) {
      StoreSetting("suming", path);
      SetControlDisabled(按钮3, false);
      SetStatusText(状态条1, 0, path);
      SeekToStart(BookHandle);
      ClearEditText(编辑框1);
      LoadPage();
      StoreSetting("fanye", kFirstPageMark);
      StoreSetting("num", "0");
    } else {
      SetControlDisabled(按钮3, false);
      SetStatusText(状态条1, 0, path);
      SeekToStart(BookHandle);
      SeekTo(BookHandle, 1, StoredOffset(Setting("num")));
      StoreSetting("fanye", Setting("num"));
      ClearEditText(编辑框1);
      LoadPage();
    }
  }
  SetStatusText(状态条1, 2, NumberToText(LastPosition));
}

void NextPageClicked() {
  // The page on display becomes the one the back button returns to.
  StoreSetting("fanye", Setting("num"));
  StoreSetting("num", NumberToText(LastPosition));
  if (!GetDialogFileName(通用对话框2).empty()) {
    SetControlDisabled(按钮2, false);
    ClearEditText(编辑框1);
    LoadPage();
  }
  SetStatusText(状态条1, 2, NumberToText(LastPosition));
}

void PreviousPageClicked() {
  LinesRead = 0;
  ClearEditText(编辑框1);
  const std::string mark = Setting("fanye");
  if (CompareText(mark, kFirstPageMark) == 0) {
    StoreSetting("num", "0");
    SeekToStart(BookHandle);
    LoadPage();
  } else {
    SeekTo(BookHandle, 1, StoredOffset(Setting("fanye")));
    StoreSetting("num", Setting("fanye"));
    LoadPage();
  }
}

}  // namespace sablorin

#include "handlers/page_navigation.h"

#include <vector>

#include "handlers/open_failure_text.h"
#include "reader/book_file.h"
#include "reader/settings.h"
#include "reader/text.h"
#include "toolkit/toolkit.h"

namespace sablorin {
namespace {

constexpr char kFirstPageMark[] = "\xCA\xD7\xD2\xB3";  // 首页
// 无法打开这本书：
constexpr char kCannotOpen[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xD5\xE2\xB1\xBE\xCA\xE9\xA3\xBA";
constexpr char kReason[] = "\xD4\xAD\xD2\xF2\xA3\xBA";  // 原因：

std::string Setting(const char* section) { return ReadSetting(section, "1", ""); }

// The page entries are stored only while "suming" names the book on display, and together
// in one write, so that the file never pairs one book's path with another's offsets (after
// a write of the path failed, or another copy of the program chose another book).
void StorePlace(std::vector<SettingEntry> entries) {
  if (CompareText(Setting("suming"), BookPath) != 0) return;
  for (SettingEntry& entry : entries) entry.key = "1";
  WriteSettings(entries);
}

// The book on display gives way to the one just opened.
void ReplaceBook(int32_t book, const std::string& path) {
  CloseBook(BookHandle);
  BookHandle = book;
  BookPath = path;
}

}  // namespace

int64_t StoredOffset(const std::string& text) { return TruncateToInteger(TextToNumber(text)); }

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
    OpenFailure failure;
    const int32_t book = OpenBook(path, &failure);
    if (book == 0) {
      ShowWarning({kCannotOpen, path, ConcatText(kReason, OpenFailureReason(failure))});
      return;
    }
    ReplaceBook(book, path);
    SetControlDisabled(按钮3, false);
    SetStatusText(状态条1, 0, path);
    SeekToStart(BookHandle);
    if (CompareText(Setting("suming"), path) != 0) {
      ClearEditText(编辑框1);
      LoadPage();
      WriteSettings({{"suming", "1", path}, {"fanye", "1", kFirstPageMark}, {"num", "1", "0"}});
    } else {
      const std::string start = Setting("num");
      if (SeekTo(BookHandle, 1, StoredOffset(start))) {
        StorePlace({{"fanye", "", start}});
      } else {
        // The page comes from the start of the book: say so, not the offset refused.
        StorePlace({{"fanye", "", "0"}, {"num", "", "0"}});
      }
      ClearEditText(编辑框1);
      LoadPage();
    }
  }
  SetStatusText(状态条1, 2, NumberToText(LastPosition));
}

void NextPageClicked() {
  // The page on display becomes the one the back button returns to.
  StorePlace({{"fanye", "", Setting("num")}, {"num", "", NumberToText(LastPosition)}});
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
    StorePlace({{"num", "", "0"}});
    SeekToStart(BookHandle);
  } else if (SeekTo(BookHandle, 1, StoredOffset(mark))) {
    StorePlace({{"num", "", mark}});
  } else {
    // A mark that cannot be sought goes back to the start of the book, and says so.
    SeekToStart(BookHandle);
    StorePlace({{"fanye", "", "0"}, {"num", "", "0"}});
  }
  LoadPage();
}

}  // namespace sablorin

#include "handlers/page_navigation.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

#include "handlers/chapter_navigation.h"
#include "handlers/open_failure_text.h"
#include "reader/book_file.h"
#include "reader/places.h"
#include "reader/settings.h"
#include "reader/text.h"
#include "toolkit/toolkit.h"

namespace sablorin {
namespace {

constexpr char kFirstPageMark[] = "\xCA\xD7\xD2\xB3";  // 首页
// 无法打开这本书：
constexpr char kCannotOpen[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xD5\xE2\xB1\xBE\xCA\xE9\xA3\xBA";
constexpr char kReason[] = "\xD4\xAD\xD2\xF2\xA3\xBA";  // 原因：
// 只能打开 .txt 文本书：路径里没有“txt”
constexpr char kNotATextBook[] =
    "\xD6\xBB\xC4\xDC\xB4\xF2\xBF\xAA .txt \xCE\xC4\xB1\xBE\xCA\xE9\xA3\xBA\xC2\xB7\xBE\xB6"
    "\xC0\xEF\xC3\xBB\xD3\xD0\xA1\xB0txt\xA1\xB1";

std::string Setting(const char* section) { return ReadSetting(section, "1", ""); }

// The page entries are stored only while "suming" names the book on display, and together
// in one write, so that the file never pairs one book's path with another's offsets (after
// a write of the path failed, or another copy of the program chose another book).
//
// The write, with its flush to the disk, is kept until the page is on the screen; any read
// of the settings before then stores it first, so no reader ever sees the older values.
void StorePlace(std::vector<SettingEntry> entries) {
  for (SettingEntry& entry : entries) entry.key.assign(1, '1');
  KeepWrite([entries = std::move(entries), path = BookPath] {
    if (CompareText(Setting("suming"), path) != 0) return;
    WriteSettings(entries);
  });
  RunWhenIdle(FlushKeptWrites);
}

// The book on display gives way to the one just opened.
void ReplaceBook(int32_t book, const std::string& path) {
  ForgetChaptersOfAnotherBook(path);
  CloseBook(BookHandle);
  BookHandle = book;
  BookPath = path;
}

// The encoding the reader chose for the book, else the one its bytes show.
void ReadBookIn(std::optional<TextEncoding> chosen) {
  BookEncoding = chosen ? *chosen : DetectBookEncoding(BookHandle);
  SetBookEncoding(BookHandle, BookEncoding);
  SetEditTextEncoding(编辑框1, std::string(EncodingName(BookEncoding)));
}

// The settings hold the place of the book read last; before another book takes them over,
// its place joins the others, and the book chosen joins them at the place it opens at.
void SwapPlaces(const std::string& last, const Place& opened) {
  const BookStart previous = last.empty() ? BookStart() : ReadBookStart(last);
  UpdatePlaces([&](PlaceList& list) {
    if (!last.empty()) {
      // A book gone from its path (renamed, moved) keeps the identity it was known by.
      const bool gone = previous.first_bytes.empty();
      const Place* known = list.Find(last, previous.first_bytes);
      list.Remember({last, gone && known ? known->identity : IdentityOf(previous.first_bytes),
                     gone && known ? known->size : previous.size, Setting("num"), Setting("fanye"),
                     known ? known->last_read : opened.last_read, known ? known->encoding : ""});
    }
    list.Remember(opened);
  });
}

// Shows the page at the place, or from the start of the book when it cannot be sought.
// The places and the settings are stored once the page is on the screen, in this order,
// so that the last book's place is kept before the settings name another book.
void ShowPlace(const std::string& last, Place place) {
  SeekToStart(BookHandle);
  if (!SeekTo(BookHandle, 1, StoredOffset(place.page_start))) {
    place.page_start.assign(1, '0');  // the page comes from the start of the book
    place.back_mark = place.page_start;
  }
  ClearEditText(编辑框1);
  LoadPage();
  KeepWrite([last, place] {
    SwapPlaces(last, place);
    WriteSettings({{"suming", "1", place.path},
                   {"fanye", "1", place.back_mark},
                   {"num", "1", place.page_start}});
  });
  RunWhenIdle(FlushKeptWrites);
}

// The first line start at or after `offset` as the book is read now: a line start follows a
// line end, so the line that holds the unit before the offset is read past.
int64_t LineStartFrom(int64_t offset) {
  if (offset <= 0) return 0;
  const int unit = UnitSize(BookEncoding);
  const int64_t probe = (offset - 1) / unit * unit;
  SeekTo(BookHandle, 1, probe);
  ReadLine(BookHandle);
  const int64_t after = GetPosition(BookHandle);
  return after > probe ? after : offset;  // nothing to read there: past the end
}

}  // namespace

int64_t PageOnDisplay() { return std::max<int64_t>(0, StoredOffset(Setting("num"))); }

int PercentOf(int64_t offset, int64_t size) {
  if (size <= 0 || offset <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(100, offset * 100 / size));
}

int64_t StoredOffset(const std::string& text) { return TruncateToInteger(TextToNumber(text)); }

void LoadPage() {
  PageLineStarts.clear();
  do {
    PageLineStarts.push_back(GetPosition(BookHandle));
    const std::string line = ReadLine(BookHandle);
    AppendEditText(编辑框1, ConcatText(line, LineBreak(BookEncoding)));
    LinesRead = LinesRead + 1;
    LastPosition = GetPosition(BookHandle);
    SeekTo(BookHandle, 1, LastPosition);
  } while (LinesRead < kPageLineCount);
  LinesRead = 0;
  ShowEditTextStart(编辑框1);
}

void ChooseBookClicked() {
  // The dialog opens where the last book lies.
  if (GetDialogFileName(通用对话框2).empty()) {
    SetDialogFileName(通用对话框2, Setting("suming"));
  }
  // A cancelled dialog leaves everything as it was.
  if (!ShowOpenDialog(通用对话框2)) return;
  OpenChosenBook(GetDialogFileName(通用对话框2));
}

void OpenChosenBook(const std::string& path) {
  if (path.empty()) {
    SetStatusText(状态条1, 2, NumberToText(LastPosition));
    return;
  }
  if (FindText(path, "txt", 1, true) == -1) {
    ShowWarning({kCannotOpen, path, ConcatText(kReason, kNotATextBook)});
    SetStatusText(状态条1, 2, NumberToText(LastPosition));
    return;
  }
  // The book is opened first, so that one that cannot be read changes nothing.
  OpenFailure failure;
  const int32_t book = OpenBook(path, &failure);
  if (book == 0) {
    ShowWarning({kCannotOpen, path, ConcatText(kReason, OpenFailureReason(failure))});
    return;
  }
  const std::string last = Setting("suming");
  ReplaceBook(book, path);
  const BookStart chosen = ReadBookStart(path);
  const std::optional<Place> known = LookUpPlace(path, chosen.first_bytes);
  ReadBookIn(known ? EncodingNamed(known->encoding) : std::nullopt);
  SetDialogFileName(通用对话框2, path);
  SetControlDisabled(按钮3, false);
  SetStatusText(状态条1, 0, path);
  if (CompareText(last, path) == 0) {
    // The book read last: its place is in the settings.
    SeekToStart(BookHandle);
    const std::string start = Setting("num");
    if (SeekTo(BookHandle, 1, StoredOffset(start))) {
      StorePlace({{"fanye", "", start}});
    } else {
      // The page comes from the start of the book: say so, not the offset refused.
      StorePlace({{"fanye", "", "0"}, {"num", "", "0"}});
    }
    ClearEditText(编辑框1);
    LoadPage();
  } else {
    ShowPlace(last, {path, IdentityOf(chosen.first_bytes), chosen.size,
                     known ? known->page_start : "0", known ? known->back_mark : kFirstPageMark,
                     std::time(nullptr), known ? known->encoding : ""});
  }
  SetStatusText(状态条1, 2, NumberToText(LastPosition));
  SetControlFocus(编辑框1);
  RunWhenIdle(IndexChapters);  // the chapters are looked for once the page is on the screen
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

void JumpTo(int64_t offset) {
  if (BookHandle == 0) return;
  StorePlace({{"fanye", "", Setting("num")}, {"num", "", NumberToText(offset)}});
  SeekTo(BookHandle, 1, offset);
  LinesRead = 0;
  SetControlDisabled(按钮2, false);
  ClearEditText(编辑框1);
  LoadPage();
  SetStatusText(状态条1, 2, NumberToText(LastPosition));
}

void UseEncoding(TextEncoding encoding) {
  if (BookHandle == 0) return;
  StopChapterIndex();
  BookEncoding = encoding;
  SetBookEncoding(BookHandle, encoding);
  SetEditTextEncoding(编辑框1, std::string(EncodingName(encoding)));
  // The same page again, read the new way, from a line start of the new encoding: an old
  // start inside a line (an odd offset in UTF-16) would show a line of garbage. The back
  // mark stays.
  const int64_t start = LineStartFrom(PageOnDisplay());
  if (start != PageOnDisplay()) StorePlace({{"num", "", NumberToText(start)}});
  SeekTo(BookHandle, 1, start);
  LinesRead = 0;
  ClearEditText(编辑框1);
  LoadPage();
  SetStatusText(状态条1, 2, NumberToText(LastPosition));
  RunWhenIdle(IndexChapters);
}

void BookDropped() { OpenChosenBook(GetDroppedFileName()); }

void BookshelfRequested() {
  const std::vector<Place> places = ReadPlaces().places();
  const std::string last = Setting("suming");
  std::vector<ShelfRow> rows;
  for (const Place& place : places) {
    const bool on_display = !BookPath.empty() && place.path == BookPath;
    // The book read last keeps its freshest place in the settings.
    const std::string start = place.path == last ? Setting("num") : place.page_start;
    rows.push_back({place.path, PercentOf(StoredOffset(start), place.size),
                    on_display ? std::time(nullptr) : place.last_read, on_display});
  }
  const std::optional<size_t> chosen = ShowBookshelf(rows, [&](size_t row) {
    return row < rows.size() && UpdatePlaces([&](PlaceList& list) { list.Forget(rows[row].path); });
  });
  if (chosen && *chosen < rows.size()) OpenChosenBook(rows[*chosen].path);
}

}  // namespace sablorin

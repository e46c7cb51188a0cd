/*
 * Builds each of the shell's modal dialogs as an in-memory template, runs it over a state struct
 * whose Procedure handles the dialog's messages, and hands back what the user chose.
 * DialogTemplate lays out the dialog and its items in dialog units, Run passes the state's address
 * as the creation parameter, and Forward stores that address in DWLP_USER so every later message
 * reaches the same struct. The bookshelf and the chapter list use report-style list views: the
 * bookshelf inserts every row, while the chapter list is owner-data and polls a growing scan on a
 * timer. RunWaitForWork instead pumps messages itself and shows a modeless progress dialog only
 * when the work lasts long enough.
 */
#include "shell_win32/dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string_view>

#include "shell_win32/screen.h"
#include "shell_win32/shown_text.h"

namespace sablorin::win32 {
namespace {

// Classes a dialog template names by number.
constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083;
// Control ids; IDOK and IDCANCEL serve the default and close buttons, and 0xFFFF is given to
// labels that no code addresses.
constexpr WORD kRemove = 3, kAll = 4, kNotChapter = 5, kFilter = 10, kList = 11, kStatus = 12,
               kText = 13, kProgress = 14;
// The only timer id; it drives ChapterList::Refresh while the chapter scan is unfinished.
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kChapterPollMs = 100;
// Work that ends within this many milliseconds never shows the progress dialog.
constexpr DWORD kProgressDelayMs = 300;
constexpr DWORD kWorkPollMs = 10;

// A dialog template built in memory: the dialog, then its items, in dialog units.
class DialogTemplate {
 public:
  // Writes the DLGTEMPLATE header: style, extended style, item count (patched later), position and
  // size, no menu, the default class, the title, then the font size in points and face name that
  // DS_SETFONT requires.
  DialogTemplate(const char* title, short width, short height) {
    Put<DWORD>(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Put<DWORD>(0);
    // Remembers where the item count sits so that each Add can bump it in place.
    count_at_ = words_.size();
    Put<WORD>(0);
    Put<short>(0), Put<short>(0), Put<short>(width), Put<short>(height);
    Put<WORD>(0), Put<WORD>(0);  // no menu, the standard class
    PutText(Wide(title));
    Put<WORD>(9);
    PutText(Wide("宋体"));
  }
  // Appends one DLGITEMTEMPLATE; `kind` is read only when `class_name` is null, so callers that
  // pass a class name give 0 for it.
  void Add(WORD kind, const wchar_t* class_name, const char* text, DWORD style, short x, short y,
           short width, short height, WORD id) {
    // The words are two bytes each, so an odd count means the next item would fall on a half-DWORD
    // boundary and gets one padding word.
    if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD
    Put<DWORD>(WS_CHILD | WS_VISIBLE | style);
    Put<DWORD>(0);
    Put<short>(x), Put<short>(y), Put<short>(width), Put<short>(height);
    Put<WORD>(id);
    if (class_name) {
      PutText(class_name);
    } else {
      // 0xFFFF followed by an ordinal selects a predefined class such as kButton instead of a
      // class name.
      Put<WORD>(0xFFFF), Put<WORD>(kind);
    }
    PutText(Wide(text));
    // No creation data for the item.
    Put<WORD>(0);
    ++words_[count_at_];
  }
  // Valid only while this object lives and no further Add reallocates the buffer.
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  // Every field is one or two WORDs, the low one first.
  template <typename T>
  void Put(T value) {
    // Widening through uint32_t keeps the low 16 bits of a negative short as its two's-complement
    // word, so -1 is stored as 0xFFFF.
    const auto bits = static_cast<uint32_t>(value);
    words_.push_back(static_cast<WORD>(bits & 0xFFFF));
    if constexpr (sizeof(T) == 4) words_.push_back(static_cast<WORD>(bits >> 16));
  }
  // Writes the text as UTF-16 words followed by a terminating zero word.
  void PutText(const std::wstring& text) {
    for (const wchar_t c : text) Put<WORD>(static_cast<WORD>(c));
    Put<WORD>(0);
  }

  // The whole template as 16-bit words in the order the dialog manager reads them.
  std::vector<WORD> words_;
  size_t count_at_ = 0;
};

// A dialog procedure that hands each message to a member `Procedure` of `State`.
template <typename State>
INT_PTR CALLBACK Forward(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  // WM_INITDIALOG carries the state pointer that Run passed, and it is stored before any handler
  // runs.
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, l);
    // Before the dialog lays out its list: on a small screen at a large scale, the list gives
    // up the room the screen lacks.
    FitDialogToWorkArea(hwnd, kList);
  }
  // Messages that arrive before WM_INITDIALOG find no pointer yet and get FALSE, which leaves them
  // to the default handling.
  auto* self = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return self ? self->Procedure(hwnd, message, w, l) : FALSE;
}

// Shows the dialog modally; `state` lives on the caller's stack for the whole call, since the call
// returns only after EndDialog.
template <typename State>
INT_PTR Run(HWND owner, const DialogTemplate& dialog, State& state) {
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner, Forward<State>,
                                 reinterpret_cast<LPARAM>(&state));
}

// Sizes the buffer for the terminating null that GetWindowTextW writes, then trims it so the
// result holds just the text.
std::wstring ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthW(item);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(item, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// LB_ADDSTRING copies the string, so the temporary wide string may die once the call returns.
void AddRow(HWND list, const std::string& utf8) {
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(utf8).c_str()));
}

// Returns LB_ERR, which is -1, when the list box has no selection.
int Selected(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0));
}

// The file's name in a path of either separator, as bytes.
std::string NameOfPath(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (static_cast<unsigned char>(path[i]) >= 0x80) {
      ++i;  // a pair: its second byte is no separator
    } else if (path[i] == '\\' || path[i] == '/') {
      last = i;
    }
  }
  return last == std::string::npos ? path : path.substr(last + 1);
}

// The books read before: name, how far, when; the whole path as the row's tip, the book on
// display in bold, a book whose file is missing marked so.
struct Bookshelf {
  // Both references belong to the caller and must outlive the dialog; each list item's lParam is
  // an index into `rows`.
  const std::vector<ShelfRow>& rows;
  const std::function<bool(size_t)>& remove;
  std::optional<size_t> chosen;
  std::wstring tip;
  HFONT bold = nullptr;

  static HWND List(HWND dialog) { return GetDlgItem(dialog, kList); }
  // The row of the shelf behind the selected item, if any.
  std::optional<size_t> Current(HWND dialog) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = static_cast<int>(
        SendMessageW(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (item.iItem < 0 ||
        !SendMessageW(List(dialog), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
      return std::nullopt;
    }
    return static_cast<size_t>(item.lParam);
  }

  // The name column takes the client width left after the vertical scroll bar and the two fixed
  // columns. For example, with a 600-pixel client, a 17-pixel scroll bar and fixed columns of 48
  // and 112 pixels, it gets 423 pixels.
  void Fill(HWND dialog) {
    HWND list = List(dialog);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    RECT area{};
    GetClientRect(list, &area);
    const int percent_width = ScaledToDpi(48, ScreenDpi());
    const int when_width = ScaledToDpi(112, ScreenDpi());
    const struct {
      const char* title;
      int width;
      int format;
    } columns[] = {
        {"书名", area.right - GetSystemMetrics(SM_CXVSCROLL) - percent_width - when_width,
         LVCFMT_LEFT},
        {"进度", percent_width, LVCFMT_RIGHT},
        {"上次阅读", when_width, LVCFMT_LEFT},
    };
    for (int i = 0; i < 3; ++i) {
      std::wstring title = Wide(columns[i].title);
      LVCOLUMNW column{};
      column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_TEXT;
      column.fmt = columns[i].format;
      column.cx = columns[i].width;
      column.pszText = title.data();
      SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const ShelfRow& row = rows[i];
      char when[32] = "";
      const std::time_t seconds = static_cast<std::time_t>(row.last_read);
      // localtime can fail for an out-of-range time; the date cell then stays empty.
      if (const std::tm* local = std::localtime(&seconds)) {
        std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M", local);
      }
      std::wstring cells[] = {
          ShownText(NameOfPath(row.path)) + (row.missing ? Wide("（文件不在）") : L""),
          Wide(std::to_string(row.percent) + "%"), Wide(when)};
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      // Each item stores its shelf index in lParam, and the sub-item texts are set on the position
      // the list view reports back.
      item.iItem = static_cast<int>(i);
      item.pszText = cells[0].data();
      item.lParam = static_cast<LPARAM>(i);
      const auto at =
          static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
      for (int column = 1; column < 3; ++column) {
        item.iSubItem = column;
        item.pszText = cells[column].data();
        SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&item));
      }
    }
    // Selects and focuses the first item so that Enter opens it at once; with an empty shelf this
    // call matches no item.
    LVITEMW first{};
    first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    first.state = first.stateMask;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
  }

  // Draws the row of the book on display in bold, of a missing file in grey; gives what the
  // list view asked for.
  LRESULT CustomDraw(HWND dialog, NMLVCUSTOMDRAW& draw) {
    // Asking for item-level notifications at prepaint is what makes the list view send
    // CDDS_ITEMPREPAINT for each row.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const auto row = static_cast<size_t>(draw.nmcd.lItemlParam);
    if (row >= rows.size()) return CDRF_DODEFAULT;
    if (rows[row].missing) draw.clrText = GetSysColor(COLOR_GRAYTEXT);
    if (!rows[row].on_display) return CDRF_DODEFAULT;
    // The bold font is made once from the list's own font and reused for every bold row, and
    // WM_DESTROY deletes it.
    if (!bold) {
      LOGFONTW font{};
      GetObjectW(reinterpret_cast<HFONT>(SendMessageW(List(dialog), WM_GETFONT, 0, 0)),
                 sizeof(font), &font);
      font.lfWeight = FW_BOLD;
      bold = CreateFontIndirectW(&font);
    }
    SelectObject(draw.nmcd.hdc, bold);
    // CDRF_NEWFONT tells the list view that the font selected into the DC was changed.
    return CDRF_NEWFONT;
  }

  // Closes the dialog only when a row is selected; otherwise it leaves `chosen` empty and the
  // dialog open.
  void Open(HWND dialog) {
    chosen = Current(dialog);
    if (chosen) EndDialog(dialog, IDOK);
  }

  INT_PTR Procedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_INITDIALOG:
        Fill(dialog);
        return TRUE;
      // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; that matters
      // for custom draw, whose return flags would be lost otherwise.
      case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(l);
        if (header->idFrom != kList) return FALSE;
        if (header->code == LVN_ITEMACTIVATE) {
          Open(dialog);
        } else if (header->code == LVN_GETINFOTIPW) {
          auto& info = *reinterpret_cast<NMLVGETINFOTIPW*>(l);
          LVITEMW item{};
          item.mask = LVIF_PARAM;
          item.iItem = info.iItem;
          SendMessageW(List(dialog), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
          const auto row = static_cast<size_t>(item.lParam);
          // The tip is copied only when the list view offered a buffer, and lstrcpynW cuts it to
          // cchTextMax characters.
          if (row < rows.size() && info.cchTextMax > 0) {
            tip = ShownText(rows[row].path);
            lstrcpynW(info.pszText, tip.c_str(), info.cchTextMax);
          }
        } else if (header->code == NM_CUSTOMDRAW) {
          SetWindowLongPtrW(dialog, DWLP_MSGRESULT,
                            CustomDraw(dialog, *reinterpret_cast<NMLVCUSTOMDRAW*>(l)));
        }
        return TRUE;
      }
      case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
          Open(dialog);
        } else if (LOWORD(w) == kRemove) {
          // `at` is the item's position in the list view, while Current gives its shelf index; the
          // two stop agreeing once an earlier item has been removed.
          const int at = static_cast<int>(
              SendMessageW(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
          // The item leaves the list only when the caller's remove callback reports success.
          if (const std::optional<size_t> row = Current(dialog); row && remove(*row)) {
            SendMessageW(List(dialog), LVM_DELETEITEM, at, 0);
            LVITEMW next{};
            next.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            next.state = next.stateMask;
            const auto left = static_cast<int>(SendMessageW(List(dialog), LVM_GETITEMCOUNT, 0, 0));
            // Keeps the selection at the same place, or on the new last item. For example,
            // removing item 4 of 5 leaves 4 items and selects item 3; when the last item goes, -1
            // addresses every item, and there are none.
            SendMessageW(List(dialog), LVM_SETITEMSTATE, std::min(at, left - 1),
                         reinterpret_cast<LPARAM>(&next));
          }
        } else if (LOWORD(w) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
      case WM_DESTROY:
        if (bold) DeleteObject(bold);
        bold = nullptr;
        return FALSE;
    }
    return FALSE;
  }
};

// Latin letters in lower case, so that a filter finds a heading in either case.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the haystack is lowered, so the needle must already be in lower case; bytes of multi-byte
// UTF-8 characters are compared exactly.
bool Contains(std::string_view text, std::string_view lowered_needle) {
  return std::search(text.begin(), text.end(), lowered_needle.begin(), lowered_needle.end(),
                     [](char a, char b) { return Lower(a) == b; }) != text.end();
}

// The chapter list reads the rows where the handlers keep them: the list view asks for the
// rows on the screen alone, so a book of 170,000 chapters opens and grows at once.
struct ChapterList {
  // The two callbacks are references to the caller's functions; `rows` is the latest snapshot from
  // `poll`, kept alive by the shared_ptr.
  const std::function<ChapterListState()>& poll;
  const std::function<void(size_t)>& not_chapter;
  std::shared_ptr<const ChapterRows> rows;
  std::string needle;           // UTF-8, Latin letters in lower case; "" lists every row
  // Stays in ascending order because FilterOn only walks forward and appends.
  std::vector<size_t> matches;  // while filtering: the rows that match, rising
  size_t looked_at = 0;         // the rows the filter has looked at
  std::wstring cell;            // the text the list view asked for last
  WNDPROC filter_default = nullptr;
  std::optional<size_t> chosen;

  // Describe and CurrentRow check indices against this count, so a null `rows` is never
  // dereferenced: it gives a count of 0, and FilterOn adds no matches without rows.
  size_t ShownCount() const {
    if (!needle.empty()) return matches.size();
    return rows ? rows->size() : 0;
  }
  size_t SourceRow(size_t shown) const { return needle.empty() ? shown : matches[shown]; }
  // Maps a source row back to its position in the list view. For example, with matches {3, 8, 12},
  // row 8 gives 1 and row 9 gives nothing.
  std::optional<size_t> ShownRow(size_t row) const {
    if (needle.empty()) return row < ShownCount() ? std::optional(row) : std::nullopt;
    const auto at = std::lower_bound(matches.begin(), matches.end(), row);
    if (at == matches.end() || *at != row) return std::nullopt;
    return static_cast<size_t>(at - matches.begin());
  }

  static HWND List(HWND dialog) { return GetDlgItem(dialog, kList); }
  static int Current(HWND dialog) {
    return static_cast<int>(
        SendMessageW(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  std::optional<size_t> CurrentRow(HWND dialog) const {
    const int shown = Current(dialog);
    if (shown < 0 || static_cast<size_t>(shown) >= ShownCount()) return std::nullopt;
    return SourceRow(static_cast<size_t>(shown));
  }

  // Ignores positions past the count, so a selection asked for in an empty list does nothing.
  void Select(HWND dialog, size_t shown) {
    if (shown >= ShownCount()) return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = item.stateMask;
    SendMessageW(List(dialog), LVM_SETITEMSTATE, shown, reinterpret_cast<LPARAM>(&item));
    SendMessageW(List(dialog), LVM_ENSUREVISIBLE, shown, FALSE);
  }

  // Looks at the rows the filter has not seen; the matches go at the end.
  void FilterOn() {
    // Resumes at `looked_at`, so after the scan grows only the new rows are tested.
    if (needle.empty() || !rows) return;
    for (; looked_at < rows->size(); ++looked_at) {
      if (Contains(rows->at(looked_at).title, needle)) matches.push_back(looked_at);
    }
  }

  // The list view shows ShownCount() rows; `keep` leaves its scroll and selection alone.
  void Recount(HWND dialog, bool keep) {
    // With `keep`, the list view neither scrolls nor repaints everything, so rows appended while
    // the user reads do not move the view.
    SendMessageW(List(dialog), LVM_SETITEMCOUNT, ShownCount(),
                 keep ? LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL : 0);
    if (!keep) InvalidateRect(List(dialog), nullptr, TRUE);
  }

  void Refresh(HWND dialog, bool select_current) {
    // Sets the status to the chapter count once the scan has finished, or to the scan's progress
    // before then.
    const ChapterListState state = poll();
    const std::string status = state.finished
                                   ? (state.rows ? std::to_string(state.rows->size()) : "0") + " 章"
                                   : "正在查找章节…… " + std::to_string(state.scanned) + "%";
    SetDlgItemTextW(dialog, kStatus, Wide(status).c_str());
    if (state.finished) {
      KillTimer(dialog, kPollTimer);
    } else {
      // Setting the same timer id again replaces the timer rather than adding a second one.
      SetTimer(dialog, kPollTimer, kChapterPollMs, nullptr);
    }
    // Nothing to redo while no snapshot exists or the snapshot is the same object as before.
    if (!state.rows || state.rows == rows) return;
    // A grown snapshot is taken to keep the old rows as its prefix, so the filter continues from
    // `looked_at` and the selection stays where it was.
    if (state.grown && rows) {
      rows = state.rows;
      FilterOn();
      Recount(dialog, true);
      return;
    }
    // The scan's final choice or a dropped row: made again, the same row kept selected.
    const std::optional<size_t> kept = CurrentRow(dialog);
    rows = state.rows;
    matches.clear();
    looked_at = 0;
    FilterOn();
    Recount(dialog, false);
    // At first display, or when nothing is selected, the scan's current row is chosen, with a
    // negative value counted as 0. A row the filter hides falls back to the first shown row.
    const size_t wanted =
        select_current || !kept ? static_cast<size_t>(std::max(state.current, 0)) : *kept;
    Select(dialog, ShownRow(wanted).value_or(0));
  }

  // Remembers the selected source row before the filter changes, so the same chapter stays
  // selected when it still matches.
  void FilterChanged(HWND dialog) {
    const std::optional<size_t> kept = CurrentRow(dialog);
    std::string typed = win32::Utf8Of(ItemText(dialog, kFilter));
    const size_t first = typed.find_first_not_of(' ');
    const size_t last = typed.find_last_not_of(' ');
    // Trims surrounding spaces. For example, "  Chapter 1 " becomes "chapter 1" after lowering,
    // and all spaces give "", which lists every row.
    needle = first == std::string::npos ? "" : typed.substr(first, last - first + 1);
    for (char& c : needle) c = Lower(c);
    matches.clear();
    looked_at = 0;
    FilterOn();
    Recount(dialog, false);
    Select(dialog, kept ? ShownRow(*kept).value_or(0) : 0);
  }

  // Stops polling before EndDialog so that no more WM_TIMER refreshes arrive.
  void Jump(HWND dialog) {
    chosen = CurrentRow(dialog);
    if (!chosen) return;
    KillTimer(dialog, kPollTimer);
    EndDialog(dialog, IDOK);
  }

  // The text of a cell the list view is about to draw.
  void Describe(NMLVDISPINFOW& info) {
    if (!(info.item.mask & LVIF_TEXT) || info.item.iItem < 0 ||
        static_cast<size_t>(info.item.iItem) >= ShownCount()) {
      return;
    }
    const ChapterRow row = rows->at(SourceRow(static_cast<size_t>(info.item.iItem)));
    // Rows of a level above 0 are indented with four spaces in the title column; the second column
    // shows the row's percent.
    cell = info.item.iSubItem == 0
               ? Wide(std::string(row.level > 0 ? "    " : "") + std::string(row.title))
               : Wide(std::to_string(row.percent) + "%");
    info.item.pszText = cell.data();
  }

  // Up, Down and the page keys move through the list while the filter keeps the keyboard.
  static LRESULT CALLBACK FilterProcedure(HWND edit, UINT message, WPARAM w, LPARAM l) {
    HWND dialog = GetParent(edit);
    auto* self = reinterpret_cast<ChapterList*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_KEYDOWN && (w == VK_UP || w == VK_DOWN || w == VK_PRIOR || w == VK_NEXT)) {
      return SendMessageW(List(dialog), message, w, l);
    }
    // Everything else goes on to the edit's original procedure, saved in `filter_default`.
    return CallWindowProcW(self->filter_default, edit, message, w, l);
  }

  INT_PTR Procedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_INITDIALOG: {
        HWND list = List(dialog);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        RECT area{};
        GetClientRect(list, &area);
        const int percent_width = ScaledToDpi(56, ScreenDpi());
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        // A single title column fills the width that the scroll bar and the percent column leave
        // over.
        column.cx = area.right - GetSystemMetrics(SM_CXVSCROLL) - percent_width;
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        column.mask = LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_RIGHT;
        column.cx = percent_width;
        SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
        HWND filter = GetDlgItem(dialog, kFilter);
        // The subclass is installed before the first Refresh, and FilterProcedure relies on
        // `filter_default` being set.
        filter_default = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(filter, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FilterProcedure)));
        Refresh(dialog, true);
        SetFocus(filter);
        // FALSE because focus was moved to the filter by hand; TRUE would let the dialog put it on
        // its first control.
        return FALSE;
      }
      case WM_TIMER:
        Refresh(dialog, false);
        return TRUE;
      case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(l);
        if (header->idFrom != kList) return FALSE;
        if (header->code == LVN_GETDISPINFOW) {
          Describe(*reinterpret_cast<NMLVDISPINFOW*>(l));
        } else if (header->code == LVN_ITEMACTIVATE) {
          Jump(dialog);
        }
        return TRUE;
      }
      case WM_COMMAND:
        if (LOWORD(w) == kFilter && HIWORD(w) == EN_CHANGE) {
          FilterChanged(dialog);
        } else if (LOWORD(w) == IDOK) {
          Jump(dialog);
        } else if (LOWORD(w) == kNotChapter) {
          // After the row is dropped through the callback, Refresh picks up the new snapshot and
          // keeps the same row selected where it can.
          if (const std::optional<size_t> row = CurrentRow(dialog)) {
            not_chapter(*row);
            Refresh(dialog, false);
          }
        } else if (LOWORD(w) == IDCANCEL) {
          KillTimer(dialog, kPollTimer);
          EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
  }
};

struct FindDialog {
  // Pre-filled into the edit and fully selected, so typing replaces it and Enter searches it
  // again.
  const std::string& last;
  std::optional<FindRequest> request;

  INT_PTR Procedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
    switch (message) {
      case WM_INITDIALOG:
        SetDlgItemTextW(dialog, kText, Wide(last).c_str());
        SendDlgItemMessageW(dialog, kText, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, kText));
        return FALSE;
      case WM_COMMAND:
        if (LOWORD(w) == IDOK || LOWORD(w) == kAll) {
          // The flag is true only for the kAll button.
          request = FindRequest{win32::Utf8Of(ItemText(dialog, kText)), LOWORD(w) == kAll};
          EndDialog(dialog, IDOK);
        } else if (LOWORD(w) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
  }
};

struct FoundList {
  const std::vector<FoundRow>& rows;
  // When `total` is larger than rows.size(), the status says how many of them the list shows, as
  // in a total of 1500 with 1000 listed.
  int64_t total;  // the rows are the first of them
  std::optional<size_t> chosen;

  INT_PTR Procedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
    switch (message) {
      case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, kList);
        // Turns redraw off while adding, so the list box does not repaint after each row.
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        for (const FoundRow& row : rows) {
          AddRow(list,
                 "第" + std::to_string(row.line) + "行    " + row.chapter + "    " + row.text);
        }
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        const std::string status = "共 " + std::to_string(total) + " 处" +
                                   (total > static_cast<int64_t>(rows.size())
                                        ? "，只列出了前 " + std::to_string(rows.size()) + " 处"
                                        : "");
        SetDlgItemTextW(dialog, kStatus, Wide(status).c_str());
        return TRUE;
      }
      case WM_COMMAND:
        if ((LOWORD(w) == IDOK || (LOWORD(w) == kList && HIWORD(w) == LBN_DBLCLK)) &&
            Selected(dialog) >= 0) {
          // The list box has no LBS_SORT, so its index is the position in `rows`.
          chosen = static_cast<size_t>(Selected(dialog));
          EndDialog(dialog, IDOK);
        } else if (LOWORD(w) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
  }
};

// One line to type: a place to go to, a rule for the headings.
struct TextDialog {
  // A reference to the caller's string, shown pre-selected in the edit.
  const std::string& offered;  // UTF-8
  std::optional<std::string> answer;

  INT_PTR Procedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
    switch (message) {
      case WM_INITDIALOG:
        SetDlgItemTextW(dialog, kText, Wide(offered).c_str());
        SendDlgItemMessageW(dialog, kText, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, kText));
        return FALSE;
      case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
          answer = win32::Utf8Of(ItemText(dialog, kText));
          EndDialog(dialog, IDOK);
        } else if (LOWORD(w) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
  }
};

// State of the modeless progress dialog; the only message it acts on is a cancel request, and
// IsDialogMessageW turns Esc into that request.
struct Progress {
  bool cancelled = false;
  INT_PTR Procedure(HWND, UINT message, WPARAM w, LPARAM) {
    if (message == WM_COMMAND && LOWORD(w) == IDCANCEL) cancelled = true;
    // TRUE only for WM_INITDIALOG, which lets the dialog set focus itself.
    return message == WM_INITDIALOG;
  }
};

}  // namespace

// Returns the shelf index of the book to open, or nothing when the dialog was closed without
// opening one.
std::optional<size_t> RunBookshelf(HWND owner, const std::vector<ShelfRow>& rows,
                                   const std::function<bool(size_t)>& remove) {
  DialogTemplate dialog("书架", 320, 200);
  // The list view is named by its class, so the `kind` argument is not used.
  dialog.Add(0, WC_LISTVIEWW, "",
             LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 306,
             164, kList);
  dialog.Add(kButton, nullptr, "打开", BS_DEFPUSHBUTTON | WS_TABSTOP, 151, 178, 50, 15, IDOK);
  dialog.Add(kButton, nullptr, "移除", WS_TABSTOP, 207, 178, 50, 15, kRemove);
  dialog.Add(kButton, nullptr, "关闭", WS_TABSTOP, 263, 178, 50, 15, IDCANCEL);
  // The fields follow the order in which Bookshelf declares them.
  Bookshelf state{rows, remove, std::nullopt, {}, nullptr};
  Run(owner, dialog, state);
  return state.chosen;
}

// Returns the source row to jump to; `poll` is called at open, on each timer tick and after each
// dropped row.
std::optional<size_t> RunChapterList(HWND owner, const std::function<ChapterListState()>& poll,
                                     const std::function<void(size_t)>& not_chapter) {
  DialogTemplate dialog("目录", 300, 260);
  dialog.Add(kStatic, nullptr, "筛选：", SS_LEFT, 7, 9, 30, 10, 0xFFFF);
  dialog.Add(kEdit, nullptr, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 253, 13, kFilter);
  dialog.Add(0, WC_LISTVIEWW, "",
             LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                 WS_BORDER | WS_TABSTOP,
             7, 25, 286, 206, kList);
  dialog.Add(kStatic, nullptr, "", SS_LEFT, 7, 240, 110, 10, kStatus);
  dialog.Add(kButton, nullptr, "跳转", BS_DEFPUSHBUTTON | WS_TABSTOP, 125, 238, 50, 15, IDOK);
  dialog.Add(kButton, nullptr, "不是章节", WS_TABSTOP, 181, 238, 50, 15, kNotChapter);
  dialog.Add(kButton, nullptr, "关闭", WS_TABSTOP, 237, 238, 50, 15, IDCANCEL);
  // Starts with no snapshot and an empty filter, so the first Refresh fills everything.
  ChapterList state{poll, not_chapter, {}, {}, {}, 0, {}, nullptr, std::nullopt};
  Run(owner, dialog, state);
  return state.chosen;
}

// Returns the typed text and whether every match was asked for, or nothing when cancelled.
std::optional<FindRequest> RunFindDialog(HWND owner, const std::string& last) {
  DialogTemplate dialog("查找", 260, 52);
  dialog.Add(kStatic, nullptr, "查找内容：", SS_LEFT, 7, 9, 45, 10, 0xFFFF);
  dialog.Add(kEdit, nullptr, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 55, 7, 198, 13, kText);
  dialog.Add(kButton, nullptr, "查找下一个", BS_DEFPUSHBUTTON | WS_TABSTOP, 79, 30, 56, 15, IDOK);
  dialog.Add(kButton, nullptr, "全部查找", WS_TABSTOP, 141, 30, 56, 15, kAll);
  dialog.Add(kButton, nullptr, "取消", WS_TABSTOP, 203, 30, 50, 15, IDCANCEL);
  FindDialog state{last, std::nullopt};
  Run(owner, dialog, state);
  return state.request;
}

// Returns the index of the chosen row in `rows`.
std::optional<size_t> RunFoundList(HWND owner, const std::vector<FoundRow>& rows, int64_t total) {
  DialogTemplate dialog("查找结果", 360, 240);
  dialog.Add(kListBox, nullptr, "", LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP,
             7, 7, 346, 204, kList);
  dialog.Add(kStatic, nullptr, "", SS_LEFT, 7, 220, 220, 10, kStatus);
  dialog.Add(kButton, nullptr, "跳转", BS_DEFPUSHBUTTON | WS_TABSTOP, 247, 218, 50, 15, IDOK);
  dialog.Add(kButton, nullptr, "关闭", WS_TABSTOP, 303, 218, 50, 15, IDCANCEL);
  FoundList state{rows, total, std::nullopt};
  Run(owner, dialog, state);
  return state.chosen;
}

std::optional<std::string> RunGoToDialog(HWND owner) {
  DialogTemplate dialog("跳转", 200, 62);
  dialog.Add(kStatic, nullptr, "百分比（如 50%）或字节位置：", SS_LEFT, 7, 7, 186, 10, 0xFFFF);
  dialog.Add(kEdit, nullptr, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 20, 186, 13, kText);
  dialog.Add(kButton, nullptr, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 87, 40, 50, 15, IDOK);
  dialog.Add(kButton, nullptr, "取消", WS_TABSTOP, 143, 40, 50, 15, IDCANCEL);
  // TextDialog keeps a reference, so this empty string must live until Run returns, which it does
  // in this scope.
  const std::string none;
  TextDialog state{none, std::nullopt};
  Run(owner, dialog, state);
  return state.answer;
}

std::optional<std::string> RunChapterRuleDialog(HWND owner, const std::string& suggested) {
  DialogTemplate dialog("按此格式查找章节", 280, 76);
  dialog.Add(kStatic, nullptr,
             "与这一行格式相同的行都作为章节。\n高级：可改写下面的正则表达式；清空则不用规则。",
             SS_LEFT, 7, 7, 266, 20, 0xFFFF);
  dialog.Add(kEdit, nullptr, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 32, 266, 13, kText);
  dialog.Add(kButton, nullptr, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 167, 54, 50, 15, IDOK);
  dialog.Add(kButton, nullptr, "取消", WS_TABSTOP, 223, 54, 50, 15, IDCANCEL);
  TextDialog state{suggested, std::nullopt};
  Run(owner, dialog, state);
  if (!state.answer) return std::nullopt;
  // The rule without the spaces around it, as it was shown.
  std::string& rule = *state.answer;
  const size_t first = rule.find_first_not_of(" \t");
  rule = first == std::string::npos ? ""
                                    : rule.substr(first, rule.find_last_not_of(" \t") - first + 1);
  return state.answer;
}

// `poll` returns the work's percent, or a negative value once it is done. The result is false only
// when the user cancelled, or a quit message came, before the work finished; `cancel` is called
// only in that case.
bool RunWaitForWork(HWND owner, const std::string& title, const std::function<int()>& poll,
                    const std::function<void()>& cancel) {
  int percent = poll();
  // Work that is already done returns at once without any window.
  if (percent < 0) return true;
  Progress state;
  DialogTemplate dialog("Sablorin", 200, 62);
  dialog.Add(kStatic, nullptr, title.c_str(), SS_LEFT, 7, 7, 186, 10, kStatus);
  dialog.Add(0, PROGRESS_CLASSW, "", WS_BORDER, 7, 20, 186, 12, kProgress);
  dialog.Add(kButton, nullptr, "取消", BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 40, 50, 15, IDCANCEL);
  HWND progress = nullptr;
  // The unsigned difference of GetTickCount values stays right across its wraparound.
  const DWORD started = GetTickCount();
  while ((percent = poll()) >= 0 && !state.cancelled) {
    // The dialog is made only after the delay, then the owner is disabled so the dialog acts as
    // modal.
    if (!progress && GetTickCount() - started >= kProgressDelayMs) {
      progress = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                            Forward<Progress>, reinterpret_cast<LPARAM>(&state));
      EnableWindow(owner, FALSE);
      ShowWindow(progress, SW_SHOW);
    }
    if (progress) {
      // The bar is held at 99 at most while the work is still running.
      SendDlgItemMessageW(progress, kProgress, PBM_SETPOS, std::clamp(percent, 0, 99), 0);
    }
    // The window stays drawn while the work runs; Esc in the dialog cancels it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kWorkPollMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Posts the quit again so the outer message loop still sees it, and stops waiting as if
        // cancelled.
        PostQuitMessage(static_cast<int>(message.wParam));
        state.cancelled = true;
        break;
      }
      // Gives the dialog its keyboard handling, including Tab and Esc, before normal dispatch.
      if (progress && IsDialogMessageW(progress, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (progress) {
    // The owner is enabled before the dialog is destroyed so it can take activation back.
    EnableWindow(owner, TRUE);
    DestroyWindow(progress);
  }
  // When the work finished in the same pass as the cancel, percent is negative and the finished
  // result is kept.
  if (state.cancelled && percent >= 0) {
    cancel();
    return false;
  }
  return true;
}

}  // namespace sablorin::win32

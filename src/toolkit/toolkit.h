#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "toolkit/controls.h"

// The operations through which every handler acts on the main window. No toolkit type
// crosses this header: texts are byte strings and decoded only where they are shown.
namespace sablorin {

// From kBookshelf on, events come from the main window beyond its design: its shortcuts,
// drops and the text view's context menu.
enum class Event {
  kCreated,
  kSizeChanged,
  kClicked,
  kPositionChanged,
  kTick,
  kBookshelf,
  kFileDropped,
  kChapterList,      // Ctrl+T
  kNextChapter,      // Alt+PageDown
  kPreviousChapter,  // Alt+PageUp
  kFind,             // Ctrl+F
  kFindNext,         // F3
  kFindPrevious,     // Shift+F3
  kGoTo,             // Ctrl+G
  kEncodingChosen,   // GetChosenEncoding tells which
  kMarkChapter,      // the line GetContextLine tells is made a chapter
  kUnmarkChapter,    // that line is not a chapter
};

/** `source` is a control, or kControlCount for the main window itself. */
struct EventBinding {
  Control source;
  Event event;
  void (*handler)();
};
inline constexpr Control kMainWindow = kControlCount;

/** Builds the window and raises created, position changed, size changed; exits -1 on failure. */
void CreateMainWindow(std::span<const EventBinding> bindings);

/** Dispatches events until the window is closed. */
void RunMessageLoop();

/** The main window's outer size, frame included; the design size before it exists. */
int GetWindowWidth();
int GetWindowHeight();

/** Sizes are clamped to 0..32627. */
void SetControlWidth(Control control, int width);
void SetControlHeight(Control control, int height);
void SetControlDisabled(Control control, bool disabled);

void ClearEditText(Control control);
/**
 * Inserts at the end whatever the caret or selection; the caret ends after it, in view.
 * Appends are gathered and inserted together when the running handler returns (outside a
 * handler, at the next turn of the event loop), so a page of 600 appends is laid out once.
 */
void AppendEditText(Control control, const std::string& text);
/** Puts the caret at the start of the text and scrolls there. */
void ShowEditTextStart(Control control);
void SetEditTextColour(Control control, Colour colour);
void SetEditBackColour(Control control, Colour colour);
/** Character height points x dpi / 72, rounded; below 0 counts as 0. */
void SetEditFontSize(Control control, int points);
/** The encoding the content is decoded with: a name of reader/encoding.h; "" decides per
 * content between GBK and UTF-8. Applies to texts appended from then on. */
void SetEditTextEncoding(Control control, const std::string& encoding);
/** Selects `length` bytes from byte `start` of the content (the bytes appended since the
 * clear) and brings them into view. */
void SelectEditBytes(Control control, int64_t start, int64_t length);
/** The line of the content (0 for the first) that the context menu was opened on last. */
int GetContextLine(Control control);

int GetSliderPosition(Control control);
void SetLabelTextColour(Control control, Colour colour);

/** Modal file-open dialog; true when the user confirmed a file. */
bool ShowOpenDialog(Control control);
/** The path confirmed last, as bytes; "" before the first. */
std::string GetDialogFileName(Control control);
/** The path the dialog offers next (its folder is where it opens), as if confirmed. */
void SetDialogFileName(Control control, const std::string& path);

/** The path of the file dropped on the window last, as bytes. */
std::string GetDroppedFileName();

/** The encoding chosen last in the context menu: a name of reader/encoding.h, "" to detect. */
std::string GetChosenEncoding();

/** Runs `work` once the window has shown what the running handler did. */
void RunWhenIdle(void (*work)());

/** Gives the control the keyboard focus. */
void SetControlFocus(Control control);

/** One book on the bookshelf. */
struct ShelfRow {
  std::string path;   // bytes; the shelf shows its file name
  int percent;        // how far into the book the reader stands
  int64_t last_read;  // seconds since 1970
  bool on_display;
};

/**
 * The bookshelf dialog: the rows, most recent first. `remove(i)` forgets row i when the
 * reader removes it (false: it stays). Gives the row to open, or nothing when closed.
 */
std::optional<size_t> ShowBookshelf(const std::vector<ShelfRow>& rows,
                                    const std::function<bool(size_t)>& remove);

// The dialogs of the finders. Their texts are UTF-8: what the reader typed, headings
// and lines already converted from the book's encoding.

struct ChapterRow {
  std::string title;
  int level;    // 0 for a volume, 1 for a chapter
  int percent;  // where in the book it starts
};

struct ChapterListState {
  std::vector<ChapterRow> rows;
  int current = -1;      // the row of the chapter on display
  int scanned = 100;     // percent of the book scanned so far
  bool finished = true;  // false while the scan runs: the list asks again
};

/**
 * The chapter list: `poll` gives the rows, and is asked again while the scan runs.
 * `not_chapter(i)` drops row i at the reader's word. Gives the row to jump to.
 */
std::optional<size_t> ShowChapterList(const std::function<ChapterListState()>& poll,
                                      const std::function<void(size_t)>& not_chapter);

struct FindRequest {
  std::string text;
  bool all = false;  // list every match instead of going to the next
};
/** The find dialog, offering `last`; nothing when closed. */
std::optional<FindRequest> ShowFindDialog(const std::string& last);

/**
 * Keeps the window alive while work runs elsewhere: `poll` gives its percent done, or -1
 * once it is over. A dialog with progress shows if the work lasts; Esc there calls `cancel`
 * and gives false.
 */
bool WaitForWork(const std::string& title, const std::function<int()>& poll,
                 const std::function<void()>& cancel);

struct FoundRow {
  std::string text;  // the line around the match
  int64_t line;      // 1 for the book's first line
  std::string chapter;
};
/** The list of matches; `more` says the search stopped at the list's bound. */
std::optional<size_t> ShowFoundList(const std::vector<FoundRow>& rows, bool more);

/** The go-to dialog; gives what the reader typed. */
std::optional<std::string> ShowGoToDialog();

/** A passing notice near the text view that needs no answer. */
void ShowNotice(const std::string& text);

/** Panels outside 0..5 are ignored. */
void SetStatusText(Control control, int panel, const std::string& text);

/** 1, 2 or 3 draws the standard controls flat with that style's accents; others restore them. */
bool SelectControlStyle(int style);

/** A warning box over the main window; each line is a text of its own, decoded on its own. */
void ShowWarning(const std::vector<std::string>& lines);

}  // namespace sablorin

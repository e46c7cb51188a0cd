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

// kBookshelf (Ctrl+B) and kFileDropped come from the main window beyond its design.
enum class Event {
  kCreated,
  kSizeChanged,
  kClicked,
  kPositionChanged,
  kTick,
  kBookshelf,
  kFileDropped,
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

/** Panels outside 0..5 are ignored. */
void SetStatusText(Control control, int panel, const std::string& text);

/** 1, 2 or 3 draws the standard controls flat with that style's accents; others restore them. */
bool SelectControlStyle(int style);

/** A warning box over the main window; each line is a text of its own, decoded on its own. */
void ShowWarning(const std::vector<std::string>& lines);

}  // namespace sablorin

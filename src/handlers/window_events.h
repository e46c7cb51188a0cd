#pragma once

// The main window's own events: created, and size changed.
namespace sablorin {

/** Handler of the main window's created event; the look stored comes back. */
void WindowCreated();
/** Handler of the main window's size-changed event: the text view follows the window, whose
 * size is kept once it rests. */
void WindowSizeChanged();

}  // namespace sablorin

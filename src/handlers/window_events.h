#pragma once

// The main window's own events: created, and size changed.
namespace sablorin {

/** Handler of the main window's created event. */
void WindowCreated();
/** Handler of the main window's size-changed event: the text view follows the window. */
void WindowSizeChanged();

}  // namespace sablorin

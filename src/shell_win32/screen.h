#pragma once

#include <windows.h>

#include "toolkit/window_rules.h"

// The screen as the window and the dialogs see it: its dots per inch and its work area.
namespace sablorin::win32 {

/** The screen's dots per inch (the program declares itself aware of them). */
int ScreenDpi();
/** Makes ScreenDpi give `dpi` in tests; 0 gives the screen's own again. */
void SetScreenDpiForTesting(int dpi);

/** The part of the screen that windows may take (the task bar's left out). */
ControlRect WorkArea();

/** Fits a dialog that is larger than the work area into it: the item `stretch_id` gives up
 * the room, the items beyond it move with the dialog's edges. */
void FitDialogToWorkArea(HWND dialog, int stretch_id);

}  // namespace sablorin::win32

#pragma once

#include <windows.h>

#include "toolkit/window_design.h"

// The flat control style as the Win32 shell draws it, for the window and its dialogs.
namespace sablorin::win32 {

/** The accents of a flat style, or nothing for the system's own drawing. */
const AccentColours* FlatAccents(int style);

/** The frame of a disabled control: the face a little darker. */
COLORREF DisabledFrame();

/** A one-pixel frame of `colour` around `rect`. */
void FrameRect(HDC dc, RECT rect, COLORREF colour);

/** A push button as the flat style draws it, for its parent's WM_DRAWITEM; with `mnemonics`,
 * an & in its text underlines the next letter, as the system's dialogs write them. */
void DrawFlatButton(const DRAWITEMSTRUCT& item, const AccentColours& accents,
                    bool mnemonics = false);

}  // namespace sablorin::win32

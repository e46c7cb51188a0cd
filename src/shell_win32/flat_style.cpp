#include "shell_win32/flat_style.h"

#include <algorithm>

namespace sablorin::win32 {
namespace {

COLORREF Rgb(Colour colour) { return RGB(Red(colour), Green(colour), Blue(colour)); }

}  // namespace

const AccentColours* FlatAccents(int style) {
  return IsFlatStyle(style) ? &AccentsOf(style) : nullptr;
}

COLORREF DisabledFrame() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const auto darker = [](int part, int by) { return std::max(0, part - by); };
  return RGB(darker(GetRValue(face), GetRValue(kDisabledDarkening)),
             darker(GetGValue(face), GetGValue(kDisabledDarkening)),
             darker(GetBValue(face), GetBValue(kDisabledDarkening)));
}

void FrameRect(HDC dc, RECT rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  ::FrameRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A push button as the flat style draws it: a gradient face, a one-pixel outline with
// softened corners, grey text when disabled, a focus rectangle.
void DrawFlatButton(const DRAWITEMSTRUCT& item, const AccentColours& accents, bool mnemonics) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  const COLORREF top = pressed ? RGB(0xDC, 0xDC, 0xDC) : RGB(0xFF, 0xFF, 0xFF);
  const COLORREF bottom = pressed ? RGB(0xF4, 0xF4, 0xF4) : RGB(0xE3, 0xE3, 0xE3);
  const int height = std::max<int>(1, rect.bottom - rect.top);
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
    const int t = y - rect.top;
    const auto mix = [&](int a, int b) { return a + (b - a) * t / height; };
    HPEN pen = CreatePen(
        PS_SOLID, 1,
        RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
            mix(GetBValue(top), GetBValue(bottom))));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, rect.left + 1, y, nullptr);
    LineTo(dc, rect.right - 1, y);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  HPEN outline = CreatePen(PS_SOLID, 1, disabled ? DisabledFrame() : Rgb(accents.button_outline));
  HGDIOBJ old_pen = SelectObject(dc, outline);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 4, 4);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(outline);

  char text[256] = {};
  GetWindowTextA(item.hwndItem, text, sizeof(text));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
  RECT text_rect = rect;
  if (pressed) OffsetRect(&text_rect, 1, 1);
  DrawTextA(dc, text, -1, &text_rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | (mnemonics ? 0 : DT_NOPREFIX));
  if (item.itemState & ODS_FOCUS) {
    RECT focus = rect;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace sablorin::win32

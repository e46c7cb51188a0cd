#include "shell_win32/screen.h"

namespace sablorin::win32 {
namespace {

int& DpiForTesting() {
  static int dpi = 0;
  return dpi;
}

RECT ClientRectOf(HWND item, HWND dialog) {
  RECT rect{};
  GetWindowRect(item, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

int ScreenDpi() {
  if (DpiForTesting() > 0) return DpiForTesting();
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kDesignDpi;
}

void SetScreenDpiForTesting(int dpi) { DpiForTesting() = dpi; }

ControlRect WorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

void FitDialogToWorkArea(HWND dialog, int stretch_id) {
  RECT outer{};
  GetWindowRect(dialog, &outer);
  const ControlRect wanted{outer.left, outer.top, outer.right - outer.left,
                           outer.bottom - outer.top};
  const ControlRect fitted = FitToArea(wanted, WorkArea());
  const int less_x = wanted.width - fitted.width, less_y = wanted.height - fitted.height;
  if (HWND stretch = GetDlgItem(dialog, stretch_id); stretch && (less_x > 0 || less_y > 0)) {
    const RECT room = ClientRectOf(stretch, dialog);
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      const RECT rect = ClientRectOf(item, dialog);
      int width = rect.right - rect.left, height = rect.bottom - rect.top;
      int left = rect.left, top = rect.top;
      if (item == stretch) {
        width = std::max(0, width - less_x);
        height = std::max(0, height - less_y);
      } else {
        if (rect.left >= room.right) left -= less_x;
        if (rect.top >= room.bottom) top -= less_y;
      }
      SetWindowPos(item, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  SetWindowPos(dialog, nullptr, fitted.left, fitted.top, fitted.width, fitted.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace sablorin::win32

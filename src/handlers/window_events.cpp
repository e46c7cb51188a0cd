#include "handlers/window_events.h"

#include "appearance/title_cycle.h"
#include "handlers/look.h"
#include "handlers/page_navigation.h"
#include "reader/byte_rules.h"
#include "reader/settings.h"
#include "reader/text.h"
#include "toolkit/toolkit.h"

namespace sablorin {
namespace {

// The text view fills the window but for what the frame, the top bar and the status bar take.
constexpr double kTextViewWidthMargin = 3;
constexpr double kTextViewHeightMargin = 97;

}  // namespace

void WindowCreated() {
  TitleColourStep = 0;
  LinesRead = 0;
  SelectControlStyle(3);
  SetStatusText(状态条1, 2, ReadSetting("num", "1", ""));
  RestoreLook();
}

void WindowSizeChanged() {
  const int width = GetWindowWidth();
  SetControlWidth(编辑框1, Low32Bits(TruncateToInteger(width - kTextViewWidthMargin)));
  const int height = GetWindowHeight();
  SetControlHeight(编辑框1, Low32Bits(TruncateToInteger(height - kTextViewHeightMargin)));
  KeepWindowPlacement();
}

}  // namespace sablorin

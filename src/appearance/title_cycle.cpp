#include "appearance/title_cycle.h"

#include "appearance/colour_palette.h"
#include "toolkit/toolkit.h"

namespace sablorin {

void TitleTimerTick() {
  TitleColourStep = TitleColourStep + 1;
  if (TitleColourStep >= Palette::kFirstIndex && TitleColourStep < Palette::kLastIndex) {
    SetLabelTextColour(透明标签2, ColourPalette[TitleColourStep]);
    return;
  }
  // The pass ends on the last colour; any step out of range ends it the same way.
  SetLabelTextColour(透明标签2, ColourPalette[Palette::kLastIndex]);
  TitleColourStep = 0;
}

}  // namespace sablorin

#include "appearance/appearance_sliders.h"

#include "appearance/colour_palette.h"
#include "toolkit/toolkit.h"

namespace sablorin {

void TextColourSliderChanged() {
  const int position = GetSliderPosition(滑块条1);
  if (Palette::Contains(position)) SetEditTextColour(编辑框1, ColourPalette[position]);
}

void BackColourSliderChanged() {
  const int position = GetSliderPosition(滑块条3);
  if (Palette::Contains(position)) SetEditBackColour(编辑框1, ColourPalette[position]);
}

void FontSizeSliderChanged() { SetEditFontSize(编辑框1, GetSliderPosition(滑块条2)); }

}  // namespace sablorin

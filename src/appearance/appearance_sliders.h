#pragma once

// The three sliders of the top bar: text colour, background colour and font size.
namespace sablorin {

void TextColourSliderChanged();
void BackColourSliderChanged();
void FontSizeSliderChanged();

}  // namespace sablorin

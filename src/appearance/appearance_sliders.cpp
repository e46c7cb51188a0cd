#include "appearance/appearance_sliders.h"

namespace sablorin {

void TextColourSliderChanged() {}
void BackColourSliderChanged() {}
void FontSizeSliderChanged() {}

}  // namespace sablorin

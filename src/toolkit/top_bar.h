#pragma once

#include <array>

#include "toolkit/window_design.h"

// Where the top bar's controls stand. At the design width and above, as designed; below it
// they wrap, so that on a small screen or at a large scale none is off the window's edge:
// 选择TXT书 and the page buttons on the first row, the sliders with their labels on the rows
// below, each slider narrower as the window is.
namespace sablorin {

struct TopBarLayout {
  std::array<ControlRect, kControlCount> rects{};  // the group box and the controls in it
  int extra_height = 0;  // how much lower than designed the text view begins
};

/** A top-bar row more, below the design's one. */
inline constexpr int kTopBarRowPitch = 36;
/** The narrowest a slider becomes before its label and it go to the next row. */
inline constexpr int kLeastSliderWidth = 50;

/** The top bar of a window `outer_width` wide, whose inside is `client_width` wide. */
TopBarLayout LayOutTopBar(int outer_width, int client_width);

/** The narrowest inside of a window whose top bar shows every control. */
int LeastTopBarWidth();

/** Whether the control stands in the top bar (the group box, or within it). */
constexpr bool InTopBar(Control control) {
  return control == 分组框1 || kControlTable[control].parent == Parent::kGroup;
}

}  // namespace sablorin

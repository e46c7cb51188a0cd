// The top bar as designed at the design width, wrapped below it.
#include "toolkit/top_bar.h"

#include <gtest/gtest.h>

namespace sablorin {
namespace {

bool Overlap(ControlRect a, ControlRect b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

TEST(TopBar, StandsAsDesignedAtTheDesignWidthAndAbove) {
  for (const int outer : {877, 1920}) {
    const TopBarLayout layout = LayOutTopBar(outer, outer - 6);
    EXPECT_EQ(layout.extra_height, 0);
    for (const ControlDefinition& row : kControlTable) {
      if (!InTopBar(row.control)) continue;
      EXPECT_EQ(layout.rects[row.control], (ControlRect{row.left, row.top, row.width, row.height}))
          << kControlNames[row.control];
    }
  }
}

TEST(TopBar, BelowItEveryControlIsInsideTheWindowAndNoneCoversAnother) {
  for (int client = LeastTopBarWidth(); client < 877; ++client) {
    const TopBarLayout layout = LayOutTopBar(client, client);
    const ControlRect group = layout.rects[分组框1];
    ASSERT_LE(group.left + group.width, client) << client;
    ASSERT_EQ(group.height, kControlTable[分组框1].height + layout.extra_height);
    for (const ControlDefinition& row : kControlTable) {
      if (!InTopBar(row.control) || row.control == 分组框1) continue;
      const ControlRect rect = layout.rects[row.control];
      EXPECT_GE(rect.left, 0) << kControlNames[row.control] << " at " << client;
      EXPECT_LE(rect.left + rect.width, group.width)
          << kControlNames[row.control] << " at " << client;
      EXPECT_LE(rect.top + rect.height, group.top + group.height) << kControlNames[row.control];
      EXPECT_GE(rect.width, row.kind == ControlKind::kSlider ? kLeastSliderWidth : row.width);
      for (const ControlDefinition& other : kControlTable) {
        if (other.control == row.control || !InTopBar(other.control) || other.control == 分组框1)
          continue;
        EXPECT_FALSE(Overlap(rect, layout.rects[other.control]))
            << kControlNames[row.control] << " and " << kControlNames[other.control] << " at "
            << client;
      }
    }
  }
  // A laptop at twice the scale: one more row; the narrowest window: the sliders one a row
  // or two.
  EXPECT_EQ(LayOutTopBar(683, 683).extra_height, kTopBarRowPitch);
  EXPECT_GT(LayOutTopBar(LeastTopBarWidth(), LeastTopBarWidth()).extra_height, kTopBarRowPitch);
}

}  // namespace
}  // namespace sablorin

// The title's colour cycle over the fake window.
#include "appearance/title_cycle.h"

#include <gtest/gtest.h>

#include "appearance/colour_palette.h"
#include "support/fake_toolkit.h"

namespace sablorin {
namespace {

TEST(TitleCycle, StepsThroughThePaletteTickByTickAndStartsOver) {
  testing::ResetFakeWindow();
  TitleColourStep = 0;
  for (int tick = 1; tick <= 33; ++tick) {
    TitleTimerTick();
    const int shown = tick == 33 ? 1 : tick;
    EXPECT_EQ(testing::Fake().title_colour, ColourPalette[shown]) << "tick " << tick;
    EXPECT_EQ(TitleColourStep, tick == 32 ? 0 : shown) << "tick " << tick;
  }
  for (int32_t out_of_range : {77, -5, 32}) {  // the last colour, and the pass starts again
    TitleColourStep = out_of_range;
    TitleTimerTick();
    EXPECT_EQ(testing::Fake().title_colour, ColourPalette[32]) << out_of_range;
    EXPECT_EQ(TitleColourStep, 0) << out_of_range;
  }
}

}  // namespace
}  // namespace sablorin

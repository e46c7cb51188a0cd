// The look the reader chose comes back in the next run, over the fake window.
#include "handlers/look.h"

#include <filesystem>

#include "appearance/colour_palette.h"
#include "handlers/window_events.h"
#include "support/handler_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

class LookTest : public HandlerTest {
 protected:
  // A run starts: the window is created and takes its size.
  void Start() {
    NewRun();
    WindowCreated();
    WindowSizeChanged();
  }
  void Move(Control slider, int position, void (*handler)()) {
    Fake().slider_position[slider] = position;
    handler();
  }
  std::string Look(const char* key) { return ReadSetting("look", key, ""); }
};

TEST_F(LookTest, TheColoursFontAndWindowChosenComeBackInTheNextRun) {
  Start();
  EXPECT_FALSE(std::filesystem::exists(dir_.File("setup.ini"))) << "nothing chosen, nothing kept";
  Move(滑块条1, 16, TextColourChosen);
  Move(滑块条3, 2, BackColourChosen);
  Move(滑块条2, 20, FontSizeChosen);
  Fake().placement = {1000, 700, true};
  WindowSizeChanged();

  Start();
  EXPECT_EQ(Fake().slider_position[滑块条1], 16);
  EXPECT_EQ(Fake().text_colour, ColourPalette[16]);
  EXPECT_EQ(Fake().back_colour, ColourPalette[2]);
  EXPECT_EQ(Fake().slider_position[滑块条2], 20);
  EXPECT_EQ(Fake().font_pixels, 27) << "20 points at 96 dpi";
  EXPECT_EQ(Fake().placement, (WindowPlacement{1000, 700, true}));
  EXPECT_EQ(ReadSetting("num", "1", ""), "") << "the design's entries are left alone";
}

TEST_F(LookTest, DayAndNightSwitchInOneStepAndEachKeepsItsColours) {
  Start();
  const Colour day_text = Fake().text_colour, day_back = Fake().back_colour;
  DayNightChosen();
  EXPECT_EQ(Fake().text_colour, ColourPalette[8]);
  EXPECT_EQ(Fake().back_colour, ColourPalette[1]);
  Move(滑块条1, 23, TextColourChosen);  // the night's text a little darker
  DayNightChosen();
  EXPECT_EQ(Fake().text_colour, day_text);
  EXPECT_EQ(Fake().back_colour, day_back);
  EXPECT_EQ(Fake().slider_position[滑块条1], 1);
  DayNightChosen();
  EXPECT_EQ(Fake().text_colour, ColourPalette[23]);
  Start();
  EXPECT_EQ(Look("scheme"), "night");
  EXPECT_EQ(Fake().text_colour, ColourPalette[23]) << "the run starts at night";
  EXPECT_EQ(Fake().back_colour, ColourPalette[1]);
}

TEST_F(LookTest, ValuesEditedByHandGiveTheDesignsLook) {
  for (const char* value : {"0", "100", "x", "12x", "-1", "99999999999"}) {
    ASSERT_TRUE(WriteSettings({{"look", "day_text", value},
                               {"look", "day_back", value},
                               {"look", "font", value},
                               {"look", "width", value},
                               {"look", "height", value}}));
    Start();
    EXPECT_EQ(Fake().text_colour, ColourPalette[1]) << value;
    EXPECT_EQ(Fake().back_colour, ColourPalette[24]) << value;
    EXPECT_EQ(Fake().slider_position[滑块条2], 12) << value;
    EXPECT_EQ(Fake().placement, (WindowPlacement{877, 654, false})) << value;
  }
}

}  // namespace
}  // namespace sablorin

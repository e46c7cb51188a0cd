// The main window's created and size-changed handlers over the fake window.
#include "handlers/window_events.h"

#include "support/handler_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

class WindowEventsTest : public HandlerTest {};

TEST_F(WindowEventsTest, CreatedResetsItsGlobalsSelectsTheStyleAndShowsTheStoredPageStart) {
  for (const char* stored : {"", "12345", "1", " 7x"}) {
    NewRun();
    if (*stored) {
      ASSERT_TRUE(WriteSetting("num", "1", stored));
    }
    TitleColourStep = 9;
    LinesRead = 3;
    LastPosition = 77;
    WindowCreated();
    EXPECT_EQ(TitleColourStep, 0);
    EXPECT_EQ(LinesRead, 0);
    EXPECT_EQ(LastPosition, 77) << "not the created handler's to reset";
    EXPECT_EQ(Fake().control_style, 3);
    EXPECT_EQ(Fake().panels[2], stored);
  }
}

TEST_F(WindowEventsTest, TheTextViewFollowsTheWindowLessItsMargins) {
  struct Case {
    int window_width, window_height, view_width, view_height;
  };
  const Case cases[] = {
      {877, 654, 874, 557},     // the design size
      {1920, 1050, 1917, 953},  // maximised
      {0, 0, 0, 0},             // minimised: below the margins, clamped
      {2, 96, 0, 0},
  };
  for (const Case& c : cases) {
    Fake().window_width = c.window_width;
    Fake().window_height = c.window_height;
    Fake().operations.clear();
    WindowSizeChanged();
    EXPECT_EQ(Fake().width[编辑框1], c.view_width);
    EXPECT_EQ(Fake().height[编辑框1], c.view_height);
    // The width is set before the height is read.
    ASSERT_GE(Fake().operations.size(), 2u);
    EXPECT_EQ(Fake().operations[0].rfind("SetControlWidth", 0), 0u);
    EXPECT_EQ(Fake().operations[1].rfind("SetControlHeight", 0), 0u);
  }
}

}  // namespace
}  // namespace sablorin

// A laptop screen at twice the scale: the window must stay on the screen.
#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {

using namespace testing;

TEST(SmallScreenTest, TheWholeWindowStaysOnTheScreen) {
  TempDir dir;
  MainWindow* window = StartWindow(dir.path());
  ASSERT_TRUE(window);
  const QRect area = window->screen()->availableGeometry();
  ASSERT_LT(area.width(), 877) << "the screen is meant to be smaller than the design";
  EXPECT_TRUE(WaitFor([&] { return area.contains(window->frameGeometry()); }))
      << "frame " << ::testing::PrintToString(window->frameGeometry()) << " in "
      << ::testing::PrintToString(area);
  EXPECT_GE(window->frameGeometry().top(), area.top()) << "the title bar is on the screen";
  CloseWindow();
}

}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

// Where the platform draws a frame, the frame is part of the design size.

#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {

using namespace testing;

TEST(FramedWindowTest, OuterSizeIncludesTheFrame) {
  TempDir dir;
  MainWindow* window = StartWindow(dir.path());
  ASSERT_TRUE(window);
  const QSize frame = window->frameGeometry().size() - window->size();
  ASSERT_FALSE(frame.isNull());
  ASSERT_TRUE(WaitFor([&] { return window->frameGeometry().size() == QSize(877, 654); }));
  ASSERT_EQ(GetWindowWidth(), 877);
  ASSERT_EQ(GetWindowHeight(), 654);
  ASSERT_EQ(ControlWidget(编辑框1)->size(), QSize(874, 557));
  CloseWindow();
}

}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

// What every toolkit does alike. The program holds the fake and the Qt toolkit together, and
// each operation goes to the one in use.
#include "shell/toolkit_qt.h"
#include "support/fake_toolkit.h"
#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

class ToolkitChoiceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    UseToolkit(&QtToolkit());
    CloseWindow();
  }

  TempDir dir_;
};

TEST_F(ToolkitChoiceTest, OperationsGoToTheToolkitInUse) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  ResetFakeWindow();  // the fake is in use now
  SetStatusText(状态条1, 0, "fake");
  EXPECT_EQ(Fake().panels[0], "fake");
  EXPECT_EQ(Panel(0), QString());

  EXPECT_EQ(UseToolkit(&QtToolkit()), &TheFakeToolkit());
  SetStatusText(状态条1, 0, "qt");
  EXPECT_EQ(Panel(0), QString("qt"));
  EXPECT_EQ(Fake().panels[0], "fake");
}

}  // namespace
}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

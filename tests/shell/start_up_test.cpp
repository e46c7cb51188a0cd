// Start-up, the created and size-changed handlers, and the end of a run.

#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {

using namespace testing;

class StartUpTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseWindow(); }
};

TEST_F(StartUpTest, FirstRunShowsAnEmptyPageStart) {
  TempDir dir;
  ASSERT_TRUE(StartWindow(dir.path()));
  ASSERT_EQ(Panel(2), QString());
  ASSERT_TRUE(!ControlWidget(按钮2)->isEnabled());
  ASSERT_TRUE(!ControlWidget(按钮3)->isEnabled());
}

TEST_F(StartUpTest, StoredPageStartIsShownAsItStands) {
  for (const char* stored : {"12345", "1", " 7x"}) {
    TempDir dir;
    SetProgramDirectoryForTesting(dir.path());
    ASSERT_TRUE(WriteSetting("num", "1", stored));
    ASSERT_TRUE(StartWindow(dir.path()));
    ASSERT_EQ(Panel(2), QString(stored));
    CloseWindow();
  }
}

TEST_F(StartUpTest, CreatedResetsTheGlobals) {
  TempDir dir;
  TitleColourStep = 9;
  LinesRead = 3;
  LastPosition = 77;
  SetProgramDirectoryForTesting(dir.path());
  CreateMainWindow(ProgramEventBindings());
  ASSERT_EQ(TitleColourStep, 0);
  ASSERT_EQ(LinesRead, 0);
  ASSERT_EQ(LastPosition, 77);  // not the created handler's to reset
}

TEST_F(StartUpTest, ClosingTheWindowEndsTheRunWithZero) {
  TempDir dir;
  ResetProcessState();
  SetProgramDirectoryForTesting(dir.path());
  QTimer::singleShot(50, [] { TheMainWindow()->close(); });
  ASSERT_EQ(StartRoutine(), 0);
  ASSERT_EQ(TheMainWindow(), nullptr);
}

}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

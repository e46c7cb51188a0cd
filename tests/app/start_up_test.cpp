// Start-up through the real window, and the end of a run.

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
  EXPECT_EQ(Panel(2), QString());
  EXPECT_FALSE(ControlWidget(按钮2)->isEnabled());
  EXPECT_FALSE(ControlWidget(按钮3)->isEnabled());
}

TEST_F(StartUpTest, StoredPageStartIsShownAsItStands) {
  TempDir dir;
  SetProgramDirectoryForTesting(dir.path());
  ASSERT_TRUE(WriteSetting("num", "1", " 7x"));
  ASSERT_TRUE(StartWindow(dir.path()));
  EXPECT_EQ(Panel(2), QString(" 7x"));
}

TEST_F(StartUpTest, ClosingTheWindowEndsTheRunWithZero) {
  TempDir dir;
  ResetProcessState();
  SetProgramDirectoryForTesting(dir.path());
  QTimer::singleShot(50, [] { TheMainWindow()->close(); });
  ASSERT_EQ(StartRoutine(), 0);
  ASSERT_EQ(TheMainWindow(), nullptr);
}

TEST_F(StartUpTest, ABookGivenAtStartOpensAtItsPlace) {
  TempDir dir;
  std::string book;
  for (int i = 1; i <= 700; ++i) book += "line " + std::to_string(i) + "\r\n";
  const std::string path = dir.Write("given.txt", book);
  ResetProcessState();
  SetProgramDirectoryForTesting(dir.path());
  QString shown;
  QTimer::singleShot(50, [&] {
    shown = ViewText();
    EXPECT_EQ(Panel(0), QString::fromStdString(path));
    EXPECT_TRUE(ControlWidget(编辑框1)->hasFocus());
    TheMainWindow()->close();
  });
  ASSERT_EQ(StartRoutine(path), 0);
  EXPECT_TRUE(shown.startsWith("line 1\nline 2\n")) << shown.left(40).toStdString();
}

}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

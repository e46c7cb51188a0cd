// The file-open dialog on its own: what it lists and what a typed name chooses.
#include "shell/open_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>
#include <set>
#include <string>

#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(dir_.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir_.File("home").c_str(), 0755), 0);
    const char* home = std::getenv("HOME");
    home_ = home ? home : "";
    ::setenv("HOME", dir_.File("home").c_str(), 1);
  }
  void TearDown() override { ::setenv("HOME", home_.c_str(), 1); }

  OpenDialog dialog_{{"*.txt"}, "txt", nullptr};
  TempDir dir_;
  std::string home_;
};

TEST_F(OpenDialogTest, ListsFoldersAndTheFilesTheFilterNames) {
  for (const char* name : {"a.txt", "B.TXT", "notes.md", "README", ".hidden.txt"}) {
    dir_.Write(name, "x\n");
  }
  ASSERT_EQ(::mkfifo(dir_.File("pipe.txt").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(dir_.File("gone").c_str(), dir_.File("dangling.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir_.File("a.txt").c_str(), dir_.File("link.txt").c_str()), 0);
  dialog_.SetFolder(dir_.path());
  auto* list = dialog_.findChild<QListWidget*>("files");
  std::set<QString> listed;
  for (int i = 0; i < list->count(); ++i) listed.insert(list->item(i)->text());
  EXPECT_EQ(listed, (std::set<QString>{"sub", "home", "a.txt", "B.TXT", "link.txt"}));
}

TEST_F(OpenDialogTest, TypedNamesAreReadAsInAShell) {
  dir_.Write("README", "x\n");
  struct Case {
    std::string from;  // the folder on show
    QString typed;
    std::string chosen;  // "" when the dialog shows a folder instead
    std::string folder;  // the folder on show afterwards
  };
  const Case cases[] = {
      {dir_.path(), "README", dir_.File("README"), dir_.path()},  // a file without extension
      {dir_.path(), "newbook", dir_.File("newbook.txt"), dir_.path()},
      {dir_.File("sub"), "../x.txt", dir_.File("x.txt"), dir_.File("sub")},
      {dir_.path(), "sub/../a.txt", dir_.File("a.txt"), dir_.path()},
      {dir_.path(), "~/b.txt", dir_.File("home/b.txt"), dir_.path()},
      {dir_.path(), "~", "", dir_.File("home")},
      {dir_.File("sub"), "..", "", dir_.path()},
  };
  for (const Case& c : cases) {
    OpenDialog dialog({"*.txt"}, "txt", nullptr);
    dialog.SetFolder(c.from);
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
    QTest::mouseClick(dialog.findChild<QPushButton*>("open"), Qt::LeftButton);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, !c.chosen.empty()) << c.typed.toStdString();
    EXPECT_EQ(dialog.chosen_path(), c.chosen) << c.typed.toStdString();
    EXPECT_EQ(dialog.folder(), c.folder) << c.typed.toStdString();
  }
}

TEST_F(OpenDialogTest, EachPartOfTheFolderIsShownInItsOwnEncoding) {
  const std::string folder = dir_.File("书库") + "/\xB5\xDA\xD2\xBB";  // a GBK 第一 in a UTF-8 书库
  ASSERT_EQ(::mkdir(dir_.File("书库").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  dialog_.SetFolder(folder);
  EXPECT_EQ(dialog_.findChild<QLineEdit*>("folder")->text(),
            QString::fromStdString(dir_.path()) + Utf8("/书库/第一"));
}

}  // namespace
}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

// Reading through the real window: choose a book, page forward and back, resume later.
// The handlers' tables run over the fake window in page_navigation_test.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QScrollBar>
#include <cstdio>

#include "support/numbered_book.h"
#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

constexpr char kMark[] = "\xCA\xD7\xD2\xB3";  // 首页

// What the view shows for a page that starts at line `first` of a numbered book.
QString NumberedPage(int first, int book_lines) {
  QString page;
  for (int i = first; i < first + kPageLineCount; ++i) {
    page += i <= book_lines ? QString::asprintf("L%04d\n", i) : QString("\n");
  }
  return page;
}

QString PageOf(const QString& text_lines, int lines_in_text) {
  return text_lines + QString(kPageLineCount - lines_in_text, '\n');
}

std::string Ini(const std::string& suming, const std::string& fanye, const std::string& num) {
  return "[suming]\r\n1=" + suming + "\r\n[fanye]\r\n1=" + fanye + "\r\n[num]\r\n1=" + num + "\r\n";
}

class PageNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_a_ = dir_.Write("a.txt", NumberedBook(1500));
    book_b_ = dir_.Write("b.txt", NumberedBook(700));
    ASSERT_TRUE(StartWindow(dir_.path()));
  }
  void TearDown() override { CloseWindow(); }

  void Choose(const std::string& path) {
    ChooseInNextDialog(QString::fromStdString(path));
    Click(按钮1);
  }
  std::string SettingsBytes() { return ReadBytes(dir_.File("setup.ini")); }
  bool Enabled(Control control) { return ControlWidget(control)->isEnabled(); }
  void Restart() {
    CloseWindow();
    ASSERT_TRUE(StartWindow(dir_.path()));
  }

  TempDir dir_;
  std::string book_a_;
  std::string book_b_;
};

TEST_F(PageNavigationTest, ReadsForwardAndBackKeepingItsPlaceInTheSettings) {
  Choose(book_a_);
  EXPECT_EQ(ViewText(), NumberedPage(1, 1500));
  EXPECT_EQ(Panel(0), QString::fromStdString(book_a_));
  EXPECT_EQ(Panel(2), QString("4200"));
  EXPECT_TRUE(Enabled(按钮3));
  EXPECT_FALSE(Enabled(按钮2));
  EXPECT_EQ(SettingsBytes(), Ini(book_a_, kMark, "0"));

  Click(按钮3);
  EXPECT_EQ(ViewText(), NumberedPage(601, 1500));
  EXPECT_EQ(Panel(2), QString("8400"));
  EXPECT_TRUE(Enabled(按钮2));
  EXPECT_EQ(SettingsBytes(), Ini(book_a_, "0", "4200"));

  Click(按钮3);  // the last page: 300 lines, then empty reads
  EXPECT_EQ(ViewText(), NumberedPage(1201, 1500));
  EXPECT_EQ(Panel(2), QString("10500"));
  EXPECT_EQ(SettingsBytes(), Ini(book_a_, "4200", "8400"));

  Click(按钮3);  // past the end: empty lines, the offset stays at the size
  EXPECT_EQ(ViewText(), QString(kPageLineCount, '\n'));
  EXPECT_EQ(Panel(2), QString("10500"));
  EXPECT_EQ(SettingsBytes(), Ini(book_a_, "8400", "10500"));

  Click(按钮2);
  EXPECT_EQ(ViewText(), NumberedPage(1201, 1500));
  EXPECT_EQ(Panel(2), QString("10500"));  // the back button leaves the panel alone
  EXPECT_EQ(SettingsBytes(), Ini(book_a_, "8400", "8400"));
  Click(按钮2);  // again: the same page
  EXPECT_EQ(ViewText(), NumberedPage(1201, 1500));
  Click(按钮3);  // and on from there
  EXPECT_EQ(ViewText(), QString(kPageLineCount, '\n'));
}

TEST_F(PageNavigationTest, ALaterRunResumesTheBookAndStartsAnotherFromItsStart) {
  Choose(book_a_);
  Click(按钮3);
  Click(按钮3);
  Restart();
  EXPECT_EQ(Panel(2), QString("8400"));
  Choose(book_a_);
  EXPECT_EQ(ViewText(), NumberedPage(1201, 1500));
  EXPECT_EQ(Panel(2), QString("10500"));
  EXPECT_EQ(SettingsBytes(), Ini(book_a_, "8400", "8400"));
  Click(按钮3);
  Click(按钮2);
  EXPECT_EQ(ViewText(), NumberedPage(1201, 1500));

  Restart();
  Choose(book_b_);
  EXPECT_EQ(ViewText(), NumberedPage(1, 700));
  EXPECT_EQ(SettingsBytes(), Ini(book_b_, kMark, "0"));
  Restart();
  Choose(book_b_);  // resumes at 0, not at the other book's offset
  EXPECT_EQ(ViewText(), NumberedPage(1, 700));
}

TEST_F(PageNavigationTest, ABookThatCannotBeOpenedIsReportedAndChangesNothing) {
  const std::string fifo = dir_.File("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  Choose(book_a_);
  Click(按钮3);
  const QString view = ViewText();
  const std::string settings = SettingsBytes();
  const std::pair<std::string, const char*> cases[] = {{fifo, "这不是普通文件"}};
  for (const auto& [path, reason] : cases) {
    QString warning;
    QString button;
    AnswerNextDialog<QMessageBox>([&](QMessageBox* box) {
      warning = box->text();
      button = box->buttons().value(0) ? box->buttons().value(0)->text() : QString();
      box->accept();
    });
    Choose(path);
    EXPECT_TRUE(warning.contains(Utf8("无法打开这本书")));
    EXPECT_TRUE(warning.contains(QString::fromStdString(path)));
    EXPECT_TRUE(warning.contains(Utf8(reason))) << warning.toStdString();
    EXPECT_EQ(button, Utf8("确定")) << "Qt's own texts speak the window's language";
    EXPECT_EQ(ViewText(), view);
    EXPECT_EQ(Panel(0), QString::fromStdString(book_a_));
    EXPECT_EQ(Panel(2), QString("8400"));
    EXPECT_EQ(SettingsBytes(), settings);
  }
  Click(按钮3);  // the book on display is still open and reads on
  EXPECT_EQ(ViewText(), NumberedPage(1201, 1500));
}

TEST_F(PageNavigationTest, ABookWithAGbkNameInAGbkFolderIsListedOpenedAndResumed) {
  const std::string folder = dir_.File("\xCA\xE9\xBF\xE2");  // 书库, as GBK bytes
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string book =
      TempDir::WriteTo(folder + "/\xB5\xDA\xD2\xBB.txt", NumberedBook(1500));  // 第一.txt
  const auto pick = [&] {
    AnswerNextDialog<OpenDialog>([&](OpenDialog* dialog) {
      dialog->SetFolder(dir_.path());
      auto* list = dialog->findChild<QListWidget*>("files");
      const auto folders = list->findItems(Utf8("书库"), Qt::MatchExactly);
      EXPECT_EQ(folders.size(), 1);
      if (folders.size() != 1) return dialog->reject();
      emit list->itemActivated(folders.first());  // as a double click does
      PickInFileDialog(dialog, Utf8("第一.txt"));
    });
    Click(按钮1);
  };
  pick();
  EXPECT_EQ(ViewText(), NumberedPage(1, 1500));
  EXPECT_EQ(Panel(0), QString::fromStdString(dir_.path()) + Utf8("/书库/第一.txt"));
  EXPECT_EQ(ReadSetting("suming", "1", ""), book) << "the exact bytes";
  Click(按钮3);
  Restart();
  std::string opened_in;
  AnswerNextDialog<OpenDialog>([&](OpenDialog* dialog) {
    opened_in = dialog->folder();
    dialog->reject();
  });
  Click(按钮1);
  EXPECT_EQ(opened_in, folder) << "the dialog opens where the last book is";
  pick();
  EXPECT_EQ(ViewText(), NumberedPage(601, 1500));
}

TEST_F(PageNavigationTest, APageIsShownFromItsFirstLine) {
  Choose(book_a_);
  Click(按钮3);
  auto* view = TheMainWindow()->text_view();
  QTest::qWait(10);
  EXPECT_EQ(view->textCursor().position(), 0);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST_F(PageNavigationTest, AReadOnlyBookIsRead) {
  ASSERT_EQ(::chmod(book_b_.c_str(), 0444), 0);
  Choose(book_b_);
  EXPECT_EQ(ViewText(), NumberedPage(1, 700));
}

struct BookCase {
  const char* name;
  std::string bytes;
  QString first_lines;
  int lines;
  const char* offset;
};

TEST_F(PageNavigationTest, BooksOfEveryShapeShowAsTheyRead) {
  const BookCase cases[] = {
      {"short.txt", "a\r\nb\r\n", "a\nb\n", 2, "6"},
      {"nul.txt", std::string("ab\0cd\n", 6), "ab\n", 1, "2"},
      {"cr.txt", "a\rb\rc\r", "a\nb\nc\n", 1, "6"},
      {"lf.txt", "a\nb\n", "a\nb\n", 2, "4"},
      {"piece.txt", std::string(511, 'x') + "\xB0\xA1\r\nz\r\n",
       QString(511, 'x') + Utf8("啊\nz\n"), 2, "518"},
  };
  for (const BookCase& book : cases) {
    Choose(dir_.Write(book.name, book.bytes));
    EXPECT_EQ(ViewText(), PageOf(book.first_lines, book.lines)) << book.name;
    EXPECT_EQ(Panel(2), QString(book.offset)) << book.name;
  }
  Click(按钮3);  // past a NUL or the end: empty pages
}

}  // namespace
}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }

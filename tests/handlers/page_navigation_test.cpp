// Page navigation over the fake window: the handler's cases as tables.
#include "handlers/page_navigation.h"

#include <sys/stat.h>

#include <filesystem>

#include "support/handler_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

constexpr char kMark[] = "\xCA\xD7\xD2\xB3";  // 首页

class PageNavigationTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    book_ = dir_.Write("a.txt", NumberedBook(1500));
    other_ = dir_.Write("b.txt", NumberedBook(700));
  }
  std::string book_;
  std::string other_;
};

TEST_F(PageNavigationTest, BackShowsThePageBeforeTheOneOnDisplay) {
  const std::string book = dir_.Write("long.txt", NumberedBook(3000));
  for (int clicks = 0; clicks <= 3; ++clicks) {
    NewRun();
    Choose(other_);
    NextPageClicked();  // enables the back button, as a reader would have to
    Choose(book);
    for (int i = 0; i < clicks; ++i) NextPageClicked();
    PreviousPageClicked();
    const int page = clicks == 0 ? 1 : clicks;
    EXPECT_EQ(Fake().view, NumberedPage(1 + 600 * (page - 1), 3000)) << clicks << " clicks";
    EXPECT_EQ(Setting("num"), std::to_string(4200 * (page - 1))) << clicks << " clicks";
    EXPECT_TRUE(Fake().view_at_start) << clicks << " clicks";
  }
}

struct ResumeCase {
  const char* num;        // as the settings file holds it
  int first_line;         // where the resumed page starts
  int64_t last_position;  // where it ends
};

TEST_F(PageNavigationTest, ResumesFromEveryFormOfTheStoredPageStart) {
  const ResumeCase cases[] = {
      {"", 1, 4200},
      {"4200", 601, 8400},
      {"10abc", 0, 4207},                               // from byte 10: the end of line 2
      {"\xA3\xB4\xA3\xB2\xA3\xB0\xA3\xB0", 601, 8400},  // full-width ４２００
      {"-1", 1, 4200},          // refused: the page comes from the start of the book
      {"2147483648", 1, 4200},  // past 2^31, whose low 32 bits are negative: refused
  };
  for (const ResumeCase& c : cases) {
    NewRun();
    ASSERT_TRUE(WriteSetting("suming", "1", book_));
    ASSERT_TRUE(WriteSetting("num", "1", c.num));
    Choose(book_);
    if (c.first_line > 0) {
      EXPECT_EQ(Fake().view, NumberedPage(c.first_line, 1500)) << '"' << c.num << '"';
    } else {
      EXPECT_EQ(Fake().view.substr(0, 11), "02\r\nL0003\r\n") << '"' << c.num << '"';
    }
    EXPECT_EQ(LastPosition, c.last_position) << '"' << c.num << '"';
    EXPECT_EQ(Fake().panels[2], std::to_string(c.last_position)) << '"' << c.num << '"';
    EXPECT_EQ(Setting("fanye"), c.num) << "the mark is the stored text as it stood";
    EXPECT_FALSE(Fake().disabled[按钮3]);
  }
}

TEST_F(PageNavigationTest, ANewBookStartsAtItsFirstPage) {
  Choose(book_);
  EXPECT_EQ(Fake().view, NumberedPage(1, 1500));
  EXPECT_EQ(Fake().panels[0], book_);
  EXPECT_EQ(Fake().panels[2], "4200");
  EXPECT_EQ(Setting("suming"), book_);
  EXPECT_EQ(Setting("fanye"), kMark);
  EXPECT_EQ(Setting("num"), "0");
  const int32_t first = BookHandle;
  NextPageClicked();
  Choose(other_);  // replaces the view and closes the book before
  EXPECT_EQ(Fake().view, NumberedPage(1, 700));
  EXPECT_EQ(GetPosition(first), -1);
  EXPECT_EQ(Setting("suming"), other_);
}

TEST_F(PageNavigationTest, CancelChangesNothing) {
  Cancel();
  EXPECT_EQ(Fake().panels[2], "");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("setup.ini")));

  Choose(book_);
  NextPageClicked();
  const std::string view = Fake().view;
  const std::string settings = ReadBytes(dir_.File("setup.ini"));
  Cancel();
  EXPECT_EQ(Fake().view, view);
  EXPECT_EQ(Fake().panels[2], "8400");
  EXPECT_EQ(ReadBytes(dir_.File("setup.ini")), settings);
}

TEST_F(PageNavigationTest, ABookThatCannotBeOpenedIsReportedAndChangesNothing) {
  Choose(book_);
  NextPageClicked();
  const std::string view = Fake().view;
  const std::string settings = ReadBytes(dir_.File("setup.ini"));
  const std::string missing = dir_.File("gone.txt");
  Choose(missing);
  ASSERT_EQ(Fake().warnings.size(), 1u);
  EXPECT_EQ(Fake().warnings[0],
            (std::vector<std::string>{"\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xD5\xE2\xB1\xBE\xCA\xE9\xA3"
                                      "\xBA",  // 无法打开这本书：
                                      missing,
                                      "\xD4\xAD\xD2\xF2\xA3\xBA\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4"
                                      "\xDA"}));  // 原因：文件不存在
  EXPECT_EQ(Fake().view, view);
  EXPECT_EQ(Fake().panels[0], book_);
  EXPECT_EQ(Fake().panels[2], "8400");
  EXPECT_EQ(ReadBytes(dir_.File("setup.ini")), settings);
  NextPageClicked();  // the book on display is still open and reads on
  EXPECT_EQ(Fake().view, NumberedPage(1201, 1500));
}

TEST_F(PageNavigationTest, BackToTheFirstPageKeepsTheFirstByteOnResume) {
  Choose(other_);
  NextPageClicked();
  Choose(book_);
  PreviousPageClicked();  // the mark is the first page
  EXPECT_EQ(Setting("num"), "0");
  NewRun();
  Choose(book_);
  EXPECT_EQ(Fake().view, NumberedPage(1, 1500));
}

TEST_F(PageNavigationTest, OnlyPathsWithLowerCaseTxtAreTaken) {
  Choose(dir_.Write("NOVEL.TXT", "x\n"));
  EXPECT_TRUE(Fake().disabled[按钮3]);
  EXPECT_EQ(Fake().view, "");
  EXPECT_EQ(Fake().panels[2], "0");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("setup.ini")));

  ASSERT_EQ(::mkdir(dir_.File("txt").c_str(), 0755), 0);
  Choose(dir_.Write("txt/notes.log", "note\n"));
  EXPECT_EQ(Fake().view.substr(0, 6), "note\r\n");
}

TEST_F(PageNavigationTest, UnwritableSettingsStillPageButResumeNothing) {
  SetProgramDirectoryForTesting("/proc");  // no setup.ini can be written there
  Choose(book_);
  NextPageClicked();
  EXPECT_EQ(Fake().view, NumberedPage(601, 1500));
  PreviousPageClicked();  // no mark stored: back to the start of the book
  EXPECT_EQ(Fake().view, NumberedPage(1, 1500));
  EXPECT_TRUE(Fake().warnings.empty());
  NewRun();
  SetProgramDirectoryForTesting("/proc");
  Choose(book_);
  EXPECT_EQ(Fake().view, NumberedPage(1, 1500));
}

}  // namespace
}  // namespace sablorin

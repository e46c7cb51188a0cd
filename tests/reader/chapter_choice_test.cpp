#include "reader/chapter_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/chapter_scan.h"
#include "reader/os_file.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

// Paragraphs of running text, indented as most books indent them.
std::string Text(int paragraphs = 3) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i)
    text += "　　他们走了很久，终于看见了远处的灯火，心里才安定下来。\n";
  return text;
}

// A paragraph between blank lines, as collections set their stories.
std::string Story() { return "\n　　某生夜读，闻窗外有声，出视之，一狐也。\n\n"; }

// The chapters of the book, volumes marked with "# ".
std::vector<std::string> Choose(const std::string& book, ChoiceRules rules) {
  testing::TempDir dir;
  const os::OpenResult opened = os::OpenForReading(dir.Write("book.txt", book));
  std::vector<HeadingFound> found;
  EXPECT_TRUE(ScanHeadings(
      opened.handle, TextEncoding::kUtf8, [](int64_t, const auto&) { return true; }, found));
  os::Close(opened.handle);
  std::vector<std::string> listing;
  for (const Chapter& c : SelectChapters(std::move(found), rules)) {
    listing.push_back((c.level == 0 ? "# " : "") + c.title);
  }
  return listing;
}

struct Row {
  ChoiceRule rule;
  std::string book;  // the smallest book that needs the rule
  std::vector<std::string> chapters;
};

// Each rule's row gives the right chapters with every rule on, and wrong ones without it.
TEST(ChapterChoice, EveryRuleHasABookThatGoesWrongWithoutIt) {
  using R = ChoiceRule;
  const std::string stories =
      "卷一\n\n考城隍\n" + Story() + "耳中人\n" + Story() + "尸变\n" + Story() + "喷水\n" + Story();
  const std::vector<std::string> story_names = {"# 卷一", "考城隍", "耳中人", "尸变", "喷水"};
  const Row rows[] = {
      {R::kClosingLine,
       "第一卷 开端\n第一章 甲\n" + Text() + "第一卷 完\n第二卷 远行\n第二章 乙\n" + Text(),
       {"# 第一卷 开端", "第一章 甲", "# 第二卷 远行", "第二章 乙"}},
      {R::kLongTitle,
       "第一章 甲\n" + Text() +
           "第三章 "
           "讲的是他离家出走之后在外面闯荡了许多许多年最后终于在一个下雨的晚上回到家乡见到年迈母亲"
           "的事\n" +
           Text() + "第二章 乙\n" + Text(),
       {"第一章 甲", "第二章 乙"}},
      {R::kProseTitle,
       "第一章 甲\n" + Text() + "第二章，他早已背得滚瓜烂熟。\n第七章 讲完了。\n" + Text() +
           "第二章 乙\n" + Text(),
       {"第一章 甲", "第二章 乙"}},
      {R::kProseTitleOnTheCount,
       "第一章 他终于回来了。\n" + Text() + "第二章 ……\n" + Text() + "第三章 乙\n" + Text(),
       {"第一章 他终于回来了。", "第二章 ……", "第三章 乙"}},
      {R::kMentionedUnit,
       "第一章 甲\n" + Text() + "第三幕\n" + Text() + "第二章 乙\n" + Text(),
       {"第一章 甲", "第二章 乙"}},
      {R::kSeparatedWord,
       "第一章 甲\n" + Text() + "后记得那天雨很大\n" + Text() + "第二章 乙\n" + Text(),
       {"第一章 甲", "第二章 乙"}},
      {R::kGluedOnTheCount,
       "第一章重生\n" + Text() + "第十章末尾\n" + Text() + "第二章归来\n" + Text() +
           "第三章远行\n" + Text(),
       {"第一章重生", "第二章归来", "第三章远行"}},
      {R::kGluedParticle,
       "第一章重生\n" + Text() + "第二章的结尾\n" + Text() + "第二章归来\n" + Text() +
           "第三章远行\n" + Text(),
       {"第一章重生", "第二章归来", "第三章远行"}},
      {R::kGluedMargin,
       "第一章 甲\n" + Text() + "第二章 乙\n" + Text() + "第三章 丙\n" + Text() +
           "　　第四章看完\n" + Text() + "第四章 丁\n" + Text(),
       {"第一章 甲", "第二章 乙", "第三章 丙", "第四章 丁"}},
      {R::kGluedAmongClear, "第一章 甲\n" + Text() + "第二章节选\n" + Text(), {"第一章 甲"}},
      {R::kGluedStyle,
       "第一章重生\n" + Text() + "第二章归来\n" + Text() + "第三章远行\n" + Text(),
       {"第一章重生", "第二章归来", "第三章远行"}},
      {R::kNumberedTitlesAlone,
       "第一章 甲\n" + Text() + "1 出门\n" + Text() + "第二章 乙\n" + Text() + "2 进城\n" + Text() +
           "第三章 丙\n" + Text() + "3 回家\n" + Text(),
       {"第一章 甲", "第二章 乙", "第三章 丙"}},
      {R::kSeriesSpacing, "1 甲\n　　说明。\n2 乙\n　　说明。\n3 丙\n　　说明。\n" + Text(), {}},
      {R::kSeriesFormat,
       "001 出门\n" + Text() + "002 进城\n" + Text() + "2、再放茶叶\n" + Text() + "003 回家\n" +
           Text(),
       {"001 出门", "002 进城", "003 回家"}},
      {R::kSeriesGaps,
       "001 出门\n" + Text() + "002 ……\n" + Text() + "004 回家\n" + Text() + "004 回家\n" + Text() +
           "005 再会\n" + Text(),
       {"001 出门", "002 ……", "004 回家", "004 回家", "005 再会"}},
      {R::kSeriesRestarts,
       "卷一\n001 出门\n" + Text() + "002 进城\n" + Text() + "卷二\n001 回家\n" + Text() +
           "002 再会\n" + Text(),
       {"# 卷一", "001 出门", "002 进城", "# 卷二", "001 回家", "002 再会"}},
      {R::kRepeatUnderItsTitle,
       "001 出门\n" + Text() + "002 做饭\n" + Text() +
           "1 烧水\n　　先烧水。\n2 下米\n　　再下米。\n3 起锅\n　　起锅。\n" + Text() +
           "003 回家\n" + Text() + "004 再会\n" + Text(),
       {"001 出门", "002 做饭", "003 回家", "004 再会"}},
      {R::kCountOnlyOnTheCount,
       "049创造发明\n" + Text() + "050 日元发迹\n" + Text() + "051日本索尼\n" + Text() +
           "052是谁带给了人类\n" + Text() + "5 月 15 日清廷命李鸿章来京。\n" + Text() +
           "053 年少\n" + Text() + "6 月 1 日回京。\n" + Text(),
       {"049创造发明", "050 日元发迹", "051日本索尼", "052是谁带给了人类"}},
      {R::kSeriesPieces,
       "001 出门\n" + Text() + "002 进城\n" + Text() + "003 回家\n" + Text() + "1 再会\n" + Text() +
           "2 远行\n" + Text() + "3 归来\n" + Text() + "10 又见\n" + Text() + "11 别离\n" + Text() +
           "12 终局\n" + Text(),
       {"001 出门", "002 进城", "003 回家", "1 再会", "2 远行", "3 归来", "10 又见", "11 别离",
        "12 终局"}},
      {R::kSeriesCoversTheBook,
       "卷一\n" + Text(20) + "1．主位。\n" + Text() + "2．主明。\n" + Text() + "3．主听。\n" +
           Text() + Text(20) + "卷二\n" + Text(20),
       {"# 卷一", "# 卷二"}},
      {R::kSeriesAtTheirMargin,
       "001 出门\n" + Text() + "002 进城\n" + Text() + "　　3 人一组。\n" + Text() + "003 回家\n" +
           Text(),
       {"001 出门", "002 进城", "003 回家"}},
      {R::kRepeatedLine,
       "001 出门\n001 出门\n" + Text() + "002 进城\n" + Text() + "003 回家\n" + Text(),
       {"001 出门", "002 进城", "003 回家"}},
      {R::kTitledStories, stories, story_names},
      {R::kStoriesNeedText, stories + "\n春眠不觉晓\n\n处处闻啼鸟\n" + Story(), story_names},
      {R::kLabelName,
       "卷一\n\n考城隍\n" + Story() + "注释\n" + Story() + "耳中人\n" + Story() + "注释\n" +
           Story() + "尸变\n" + Story() + "注释\n" + Story() + "喷水\n" + Story(),
       story_names},
      {R::kStoriesAtTheirMargin, stories + "\n　　呜呼哀哉\n" + Story(), story_names},
      {R::kBookNameLine, "聊斋\n\n" + stories, story_names},
      {R::kListRun,
       "第一章 甲\n" + Text() + "第一节：语文\n第二节：数学\n第三节：英语\n" + Text() +
           "第二章 乙\n" + Text(),
       {"第一章 甲", "第二章 乙"}},
      {R::kTableOfContents,
       "目录\n第一章 出发\n第二章 归来\n\n第一章 出发\n" + Text() + "第二章 归来\n" + Text(),
       {"第一章 出发", "第二章 归来"}},
      {R::kRepeatedLine,
       "第一章 出发\n" + Text() + "第二章 归来\n第二章 归来\n" + Text(),
       {"第一章 出发", "第二章 归来"}},
      {R::kVolumeLevel,
       "第一卷 开端\n" + Text() + "第二卷 远行\n" + Text() + "第三卷 归来\n" + Text(),
       {"第一卷 开端", "第二卷 远行", "第三卷 归来"}},
  };
  bool covered[static_cast<size_t>(R::kCount)] = {};
  for (const Row& row : rows) {
    const auto rule = static_cast<size_t>(row.rule);
    covered[rule] = true;
    EXPECT_EQ(Choose(row.book, AllChoiceRules()), row.chapters) << "rule " << rule;
    EXPECT_NE(Choose(row.book, AllChoiceRules().reset(rule)), row.chapters)
        << "rule " << rule << " changes nothing here";
  }
  for (size_t rule = 0; rule < static_cast<size_t>(R::kCount); ++rule) {
    EXPECT_TRUE(covered[rule]) << "rule " << rule << " has no book";
  }
}

// Collections as downloads set them out: the rules together must get them right.
TEST(ChapterChoice, StoriesOfCollectionsHoldOnRealDownloads) {
  const std::vector<std::string> names = {"# 卷一", "考城隍", "耳中人", "尸变", "喷水"};
  const std::string text = "　　某生夜读，闻窗外有声，出视之，一狐也。\n";
  const std::pair<std::string, std::vector<std::string>> books[] = {
      // A name straight under the volume's heading; a name written twice.
      {"卷一\n考城隍\n" + Story() + "耳中人\n" + Story() + "尸变\n\n尸变\n" + Story() + "喷水\n" +
           Story(),
       names},
      // A label in every story, alone only now and then.
      {"卷一\n\n考城隍\n" + Story() + "【赏析】\n" + text + "\n耳中人\n" + Story() + "【赏析】\n" +
           text + "\n尸变\n" + Story() + "喷水\n" + Story() + "【赏析】\n" + text,
       names},
      // Names in brackets; sections of a story numbered 十一, 十二 alone on their lines.
      {"卷一\n\n〈考城隍〉\n" + Story() + "【耳中人】\n" + Story() + "十一\n" + Story() + "十二\n" +
           Story() + "《尸变》\n" + Story() + "喷水\n" + Story(),
       {"# 卷一", "〈考城隍〉", "【耳中人】", "《尸变》", "喷水"}},
      // A blank line before each name and none after it, the text at the margin.
      {"卷一\n\n考城隍\n" + text.substr(6) + "\n耳中人\n" + text.substr(6) + "\n尸变\n" +
           text.substr(6) + "\n喷水\n" + text.substr(6),
       names},
  };
  for (const auto& [book, chapters] : books) {
    EXPECT_EQ(Choose(book, AllChoiceRules()), chapters) << book.substr(0, 40);
  }
}

// Books that the rules together must get right, though no one rule alone makes the difference.
TEST(ChapterChoice, SeriesOfNumberedTitlesHoldOnRealDownloads) {
  const std::pair<std::string, std::vector<std::string>> books[] = {
      // A chapter that is only a leave note, odd titles, another width of number.
      {"01 出门\n" + Text() + "02 ……\n　　请假一天。\n" + "03 他终于回来了。\n" + Text() +
           "04 再会！\n" + Text() + "100 终局\n" + Text(),
       {"01 出门", "02 ……", "03 他终于回来了。", "04 再会！"}},
      // Titles glued to their numbers, among lines of text that start with a count.
      {"1反动派？\n" + Text() + "2准备\n" + Text() + "3个月后，他们回来了。\n" + Text() +
           "3出发\n" + Text() + "4点半\n" + Text() + "4落幕\n" + Text(),
       {"1反动派？", "2准备", "3出发", "4落幕"}},
      // With a space and without, in one book; dates in the text.
      {"001新世纪\n" + Text() + "002 世界\n" + Text() + "　　4 月 25 日，光绪请见。\n" + Text() +
           "003零售巨头\n" + Text() + "6 月 15 日清廷命李鸿章来京。\n" + Text(),
       {"001新世纪", "002 世界", "003零售巨头"}},
      // A line of text that starts with a count straight above a title; titles that start so.
      {"055他在战火中\n" + Text() + "　　19岁订出了计划。\n056疯狂投资\n" + Text() +
           "057百货大王\n" + Text() + "058一位前辈\n" + Text(),
       {"055他在战火中", "056疯狂投资", "057百货大王", "058一位前辈"}},
      // Full-width numbers, a full-width space and an ASCII one; a table of contents first.
      {"目录\n００１　出门\n００２　进城\n００３　回家\n\n００１　出门\n" + Text() +
           "００２ 进城\n" + Text() + "００３　回家\n" + Text(),
       {"００１　出门", "００２ 进城", "００３　回家"}},
      // A list of steps with a line of text each inside a chapter, written as the titles are.
      {"1、出门\n" + Text() + "2、做饭\n" + Text() +
           "1、烧水\n　　先烧水。\n2、下米\n　　再下米。\n" + "3、起锅\n　　起锅。\n" + Text() +
           "3、回家\n" + Text(),
       {"1、出门", "2、做饭", "3、回家"}},
  };
  for (const auto& [book, chapters] : books) {
    EXPECT_EQ(Choose(book, AllChoiceRules()), chapters) << book.substr(0, 40);
  }
}

}  // namespace
}  // namespace sablorin

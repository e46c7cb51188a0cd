#include "reader/chapter_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "reader/os_file.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

std::vector<Chapter> ChaptersOf(const std::string& bytes, TextEncoding encoding) {
  testing::TempDir dir;
  const os::OpenResult opened = os::OpenForReading(dir.Write("book.txt", bytes));
  std::vector<Chapter> chapters;
  EXPECT_TRUE(FindChapters(opened.handle, encoding, chapters));
  os::Close(opened.handle);
  return chapters;
}

std::vector<std::string> Titles(const std::vector<Chapter>& chapters) {
  std::vector<std::string> titles;
  for (const Chapter& c : chapters) titles.push_back(c.title);
  return titles;
}

std::string Body(int paragraphs) {
  std::string body;
  for (int i = 0; i < paragraphs; ++i)
    body += "　　他们走了很久，终于看见了远处的灯火，心里才安定下来。\n";
  return body;
}

TEST(SelectChapters, UsesTheWholeBookToTellHeadingsFromText) {
  const std::string book =
      "目录\n第一章出发\n第二章　归来\n\n"  // a table of contents: its lines come again below
      "第一章 出发\n" +
      Body(5) + "第五回合\n" + Body(2) + "第一卷 完\n" + "第二章 归来\n第二章 归来\n" +
      Body(3) +                                   // the same heading twice
      "第三章重生\n" + Body(3) +                  // glued, but on the count
      "1、先把水烧开\n2、再放茶叶\n" + Body(3) +  // a list, not headings
      "尾声\n" + Body(2);
  EXPECT_EQ(Titles(ChaptersOf(book, TextEncoding::kUtf8)),
            (std::vector<std::string>{"第一章 出发", "第二章 归来", "第三章重生", "尾声"}));
}

TEST(SelectChapters, TakesNumberedTitlesOnlyAsARisingSeries) {
  std::string book;
  for (int n = 1; n <= 4; ++n)
    book += "00" + std::to_string(n) + " 标题" + std::to_string(n) + "\n" + Body(6);
  book += "7. 不在数列里的一行\n" + Body(6);
  EXPECT_EQ(ChaptersOf(book, TextEncoding::kUtf8).size(), 4u);
  // Three lines of a list in a row are no chapters.
  EXPECT_TRUE(ChaptersOf("1 甲\n2 乙\n3 丙\n" + Body(3), TextEncoding::kUtf8).empty());
}

TEST(ScanHeadings, GivesExactOffsetsInEveryEncodingAndAcrossReadBlocks) {
  // Headings around the scan's 256 KiB block edges, after a line too long to be one.
  const std::string long_line(300 * 1024, 'x');
  const std::string utf8 = "第一章 甲\n" + long_line + "\n第二章 乙\r\n" + Body(9000) + "第三章 丙";
  for (TextEncoding encoding : kAllEncodings) {
    if (encoding == TextEncoding::kBig5) continue;  // the fixture's simplified forms
    const std::string bytes = FromUtf8(utf8, encoding).value();
    const std::vector<Chapter> chapters = ChaptersOf(bytes, encoding);
    EXPECT_EQ(Titles(chapters), (std::vector<std::string>{"第一章 甲", "第二章 乙", "第三章 丙"}))
        << EncodingName(encoding);
    if (chapters.size() != 3) continue;
    const int unit = UnitSize(encoding);
    const std::string second = FromUtf8("第二章", encoding).value();
    EXPECT_EQ(chapters[0].offset, 0);
    EXPECT_EQ(chapters[1].offset, static_cast<int64_t>(bytes.find(second)));
    EXPECT_EQ(chapters[1].offset % unit, 0);
    EXPECT_EQ(chapters[2].offset,
              static_cast<int64_t>(bytes.rfind(FromUtf8("第三章", encoding).value())));
  }
}

// Traditional characters, so that every encoding the scan reads, Big5 too, can hold them.
std::string Paragraphs(int count = 3) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "　　他們走了很久，終於看見了遠處的燈火，心裡才安定下來。\n";
  return text;
}

std::string Story() { return "\n　　某生夜讀，聞窗外有聲，出視之，一狐也。\n\n"; }

// The kinds of heading that real downloads have, each in the smallest book that shows it,
// read in every encoding and with every kind of line end.
TEST(FindChapters, FindsEveryKindOfHeadingInEveryEncodingAndLineEnd) {
  const std::string t = Paragraphs();
  struct Kind {
    const char* name;
    std::string book;
    std::vector<std::string> chapters;
  };
  const Kind kinds[] = {
      {"a series past its odd members and across volumes",
       "卷一\n001 出門\n" + t + "002 ……\n" + t + "004 回家\n" + t + "004 回家\n" + t +
           "卷二\n001 再會\n" + t + "002 遠行\n" + t,
       {"卷一", "001 出門", "002 ……", "004 回家", "004 回家", "卷二", "001 再會", "002 遠行"}},
      {"debris before the heading",
       "《書名》目錄 第一回　開端\n" + t + "☆、第2回 星河\n" + t + "==== 第3回 雨夜 ====\n" + t +
           "【某某書院】第4回 歸來\n" + t,
       {"《書名》目錄 第一回　開端", "☆、第2回 星河",
        "==== 第3回 雨夜 ====", "【某某書院】第4回 歸來"}},
      {"titles that read like prose",
       "第一章 他終於回來了。\n" + t + "第二章 ……\n" + t + "第三章 走吧！\n" + t +
           "第三章，他早已背得滾瓜爛熟。\n" + t,
       {"第一章 他終於回來了。", "第二章 ……", "第三章 走吧！"}},
      {"other ways of writing the number",
       "Prologue\n" + t + "chapter.820 標題\n" + t + "chapter.821 標題\n" + t +
           "第一萬一千一百一十章 長\n" + t + "第一萬一千一百一十一章 更長\n" + t + "Epilogue\n" + t,
       {"Prologue", "chapter.820 標題", "chapter.821 標題", "第一萬一千一百一十章 長",
        "第一萬一千一百一十一章 更長", "Epilogue"}},
      {"a collection without numbers",
       "聊齋\n\n卷一\n\n考城隍\n" + Story() + "耳中人\n" + Story() + "屍變\n" + Story() + "噴水\n" +
           Story() + "卷二\n\n畫皮\n" + Story(),
       {"卷一", "考城隍", "耳中人", "屍變", "噴水", "卷二", "畫皮"}},
      {"a collection as downloads set it out",
       "卷一\n〈考城隍〉\n" + Story() +
           "耳中人\n　　某生夜讀。\n\n屍變\n某生夜讀，聞窗外有聲，出視之，一狐也。\n" + "\n噴水\n" +
           Story() + "十一\n" + Story(),
       {"卷一", "〈考城隍〉", "耳中人", "屍變", "噴水"}},
      {"a series glued to its numbers, with counts in the text",
       "001新世紀\n" + t + "002 世界\n" + t + "　　4 月 25 日，光緒請見。\n" + t + "003零售\n" + t,
       {"001新世紀", "002 世界", "003零售"}},
      {"a list inside the text",
       "第一章 甲\n" + t + "第一節：語文\n第二節：數學\n第三節：英語\n" + t + "第二章 乙\n" + t,
       {"第一章 甲", "第二章 乙"}},
  };
  for (const Kind& kind : kinds) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      std::string utf8 = kind.book;
      for (size_t at = 0; (at = utf8.find('\n', at)) != std::string::npos; at += strlen(end)) {
        utf8.replace(at, 1, end);
      }
      for (TextEncoding encoding : kAllEncodings) {
        const std::optional<std::string> bytes = FromUtf8(utf8, encoding);
        ASSERT_TRUE(bytes) << kind.name << " cannot be written in " << EncodingName(encoding);
        EXPECT_EQ(Titles(ChaptersOf(*bytes, encoding)), kind.chapters)
            << kind.name << " in " << EncodingName(encoding) << " with line ends "
            << (end[0] == '\n' ? "LF"
                : end[1]       ? "CR LF"
                               : "CR");
      }
    }
  }
}

TEST(FindChapters, TakesTheLinesTheReadersRuleMatchesInEveryEncoding) {
  const std::string t = Paragraphs();
  const std::string book = "◆1◆ 開端\n" + t + "◆2◆ 遠行\n" + t + "◆3◆ 歸來\n" + t;
  const auto rule = LinePattern::Compile(PatternOfLine("◆1◆ 開端"), nullptr);
  ASSERT_TRUE(rule);
  for (TextEncoding encoding : kAllEncodings) {
    const std::string bytes = FromUtf8(book, encoding).value();
    EXPECT_TRUE(ChaptersOf(bytes, encoding).empty()) << EncodingName(encoding);
    testing::TempDir dir;
    const os::OpenResult opened = os::OpenForReading(dir.Write("book.txt", bytes));
    std::vector<Chapter> chapters;
    ASSERT_TRUE(FindChapters(opened.handle, encoding, chapters, &*rule));
    os::Close(opened.handle);
    EXPECT_EQ(Titles(chapters), (std::vector<std::string>{"◆1◆ 開端", "◆2◆ 遠行", "◆3◆ 歸來"}))
        << EncodingName(encoding);
  }
}

TEST(FindChapters, SplitsABigBookInTwoWithoutLosingOrMovingAHeading) {
  std::string book;
  const std::string body = Body(400);
  int n = 0;
  while (book.size() < (70u << 20)) book += "第" + std::to_string(++n) + "章 标题\n" + body;
  const std::vector<Chapter> chapters = ChaptersOf(book, TextEncoding::kUtf8);
  std::vector<std::string> titles;
  for (int i = 1; i <= n; ++i) titles.push_back("第" + std::to_string(i) + "章 标题");
  EXPECT_EQ(Titles(chapters), titles);
  EXPECT_EQ(chapters.back().offset, static_cast<int64_t>(book.rfind("第")));
}

TEST(LineStartAfter, EndsAtTheFilesEndWhateverItsSizeAndParity) {
  // An odd last byte of UTF-16 once made the search read it again without end.
  testing::TempDir dir;
  for (TextEncoding encoding : kAllEncodings) {
    for (size_t size = 0; size < 6; ++size) {
      const os::OpenResult opened =
          os::OpenForReading(dir.Write("book.txt", std::string(size, 'x')));
      for (int64_t offset = 0; offset <= static_cast<int64_t>(size); ++offset) {
        EXPECT_EQ(LineStartAfter(opened.handle, encoding, offset), -1)
            << EncodingName(encoding) << " size " << size << " offset " << offset;
      }
      os::Close(opened.handle);
    }
    const std::string bytes = FromUtf8("甲\n乙", encoding).value() + "x";
    const os::OpenResult opened = os::OpenForReading(dir.Write("book.txt", bytes));
    const int64_t second = static_cast<int64_t>(bytes.find(FromUtf8("乙", encoding).value()));
    EXPECT_EQ(LineStartAfter(opened.handle, encoding, 0), second) << EncodingName(encoding);
    EXPECT_EQ(LineStartAfter(opened.handle, encoding, second), -1) << EncodingName(encoding);
    os::Close(opened.handle);
    // A book that ends its lines with a lone CR has line starts too.
    const std::string returns = FromUtf8("甲\r乙\r丙", encoding).value();
    const os::OpenResult cr = os::OpenForReading(dir.Write("cr.txt", returns));
    EXPECT_EQ(LineStartAfter(cr.handle, encoding, 0),
              static_cast<int64_t>(returns.find(FromUtf8("乙", encoding).value())))
        << EncodingName(encoding);
    os::Close(cr.handle);
  }
}

}  // namespace
}  // namespace sablorin

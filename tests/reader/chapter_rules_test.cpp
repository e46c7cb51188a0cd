#include "reader/chapter_rules.h"

#include <gtest/gtest.h>

#include "reader/utf8.h"

namespace sablorin {
namespace {

TEST(NumeralValue, ReadsEveryWayChineseBooksWriteNumbers) {
  const std::pair<const char*, int64_t> cases[] = {
      {"一", 1},
      {"十", 10},
      {"十二", 12},
      {"二十", 20},
      {"一百零一", 101},
      {"两百零一", 201},
      {"二百一十", 210},
      {"一千零二十四", 1024},
      {"一万二千", 12000},
      {"一〇一", 101},
      {"壹佰贰拾叁", 123},
      {"拾", 10},
      {"12", 12},
      {"０１", 1},
      {"零", 0},
      {"章", -1},
      // Numerals of any length, and none that overflows.
      {"一万一千一百一十一", 11111},
      {"十七万零四百九十", 170490},
      {"〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇一", 1},
      {"一万万万万万", -1},
      {"99999999999999999999", -1},
  };
  for (const auto& [numeral, value] : cases) {
    EXPECT_EQ(NumeralValue(Utf8ToCodePoints(numeral)), value) << numeral;
  }
}

TEST(ShapeOfHeading, ReadsHeadingsAndTurnsAwayRunningText) {
  struct Case {
    const char* line;
    bool heading;
    HeadingKind kind;
    int64_t number;
    bool separated, sentence, closing;
  };
  using K = HeadingKind;
  const Case cases[] = {
      {"第一章 重生", true, K::kNumbered, 1, true, false, false},
      {"　　第两百零一章：决战", true, K::kNumbered, 201, true, false, false},
      {"第 12 章", true, K::kNumbered, 12, true, false, false},
      {"【第三回】风雪山神庙", true, K::kNumbered, 3, true, false, false},
      {"正文 第壹章 开端", true, K::kNumbered, 1, true, false, false},
      {"第一章重生", true, K::kNumbered, 1, false, false, false},
      {"第六回合时，他已经不行了。", true, K::kNumbered, 6, false, true, false},
      {"第二卷 完", true, K::kNumbered, 2, true, false, true},
      {"卷三 风起", true, K::kVolume, 3, true, false, false},
      {"楔子", true, K::kSpecial, -1, true, false, false},
      {"番外一 旧事", true, K::kSpecial, -1, true, false, false},
      {"番外什么时候更新", true, K::kSpecial, -1, false, false, false},
      {"后记得那天", true, K::kSpecial, -1, false, false, false},
      {"Chapter 12: The End", true, K::kEnglish, 12, true, false, false},
      {"PART IV", true, K::kEnglish, 4, true, false, false},
      {"Chapter Twelve", true, K::kEnglish, 12, true, false, false},
      {"chapter.820 标题", true, K::kEnglish, 820, true, false, false},
      {"Prologue", true, K::kSpecial, -1, true, false, false},
      {"Epilogue: Home", true, K::kSpecial, -1, true, false, false},
      {"第一万一千一百一十一章 长", true, K::kNumbered, 11111, true, false, false},
      {"第一百九十六章 ……", true, K::kNumbered, 196, true, true, false},
      // What downloads put around a heading.
      {"☆、第1章 星河", true, K::kNumbered, 1, true, false, false},
      {"==== 第1章 雨夜 ====", true, K::kNumbered, 1, true, false, false},
      {"《书名》目录 第一回　开端", true, K::kNumbered, 1, true, false, false},
      {"【某某书院】第二章 归来", true, K::kNumbered, 2, true, false, false},
      {"考城隍", true, K::kTitled, -1, true, false, false},
      {"〈考城隍〉", true, K::kTitled, -1, true, false, false},
      {"十一", false, K::kNumbered, 0, false, false, false},
      {"四十千", true, K::kTitled, -1, true, false, false},
      {"目录", false, K::kNumbered, 0, false, false, false},
      {"=====", false, K::kNumbered, 0, false, false, false},
      {"他说，好", false, K::kNumbered, 0, false, false, false},
      {"001 标题", true, K::kListed, 1, true, false, false},
      {"1.标题", true, K::kListed, 1, true, false, false},
      {"12反动派？", true, K::kListed, 12, false, false, false},
      {"046\"速成\"的亿万富翁", true, K::kListed, 46, false, false, false},
      {"3个月后", true, K::kListed, 3, false, false, false},
      {"5点半，我出了门", true, K::kListed, 5, false, false, false},
      {"4 月 25 日，光绪命枢臣请见", true, K::kListed, 4, true, false, false},
      {"第一封信", false, K::kNumbered, 0, false, false, false},
      {"第三天一早", false, K::kNumbered, 0, false, false, false},
      {"到第六回合时", true, K::kTitled, -1, true, false, false},  // a story's name, or not
      {"第一，不许偷懒", false, K::kNumbered, 0, false, false, false},
      {"2024年", true, K::kListed, 2024, false, false, false},  // counted: see below
      {"Chapters of life", false, K::kNumbered, 0, false, false, false},
      {"", false, K::kNumbered, 0, false, false, false},
  };
  // A bare number before a count: a chapter only where the count expects it.
  for (const char* line :
       {"3个月后", "5点半，我出了门", "4 月 25 日，光绪命枢臣请见", "051日本索尼"}) {
    EXPECT_TRUE(ShapeOfHeading(Utf8ToCodePoints(line))->counted) << line;
  }
  for (const char* line : {"001 出门", "12反动派？", "第三个月"}) {
    const auto shape = ShapeOfHeading(Utf8ToCodePoints(line));
    EXPECT_FALSE(shape && shape->counted) << line;
  }
  for (const Case& c : cases) {
    const auto shape = ShapeOfHeading(Utf8ToCodePoints(c.line));
    EXPECT_EQ(shape.has_value(), c.heading) << c.line;
    if (!shape || !c.heading) continue;
    EXPECT_EQ(shape->kind, c.kind) << c.line;
    EXPECT_EQ(shape->number, c.number) << c.line;
    EXPECT_EQ(shape->separated, c.separated) << c.line;
    EXPECT_EQ(shape->sentence, c.sentence) << c.line;
    EXPECT_EQ(shape->closing, c.closing) << c.line;
  }
}

}  // namespace
}  // namespace sablorin

#include "reader/chapter_pattern.h"

#include <gtest/gtest.h>

namespace sablorin {
namespace {

// A marked line's shape as a rule: lines of that shape match, others do not.
TEST(PatternOfLine, TakesTheShapeOfTheMarkedLine) {
  struct Case {
    const char* marked;
    std::vector<const char*> like, unlike;
  };
  const Case cases[] = {
      {"☆、第12章 星河",
       {"☆、第345章 雨夜", "  ☆、第1章　归来"},
       {"第12章 星河", "☆、第12章的内容"}},
      {"001 标题", {"002 另一个", "1234 远行"}, {"2024年", "一 标题"}},
      {"第一回　开端", {"第一百二十回 终", "第十回　结局"}, {"第10回 结局", "第一回合"}},
      {"卷一", {"卷十二", "卷〇三"}, {"卷一 风起", "卷子"}},
      {"Chapter.7 (a+b)", {"Chapter.820 标题", "Chapter.1 x"}, {"Chapter 8 x", "Chapters.8 x"}},
  };
  for (const Case& c : cases) {
    const std::string pattern = PatternOfLine(c.marked);
    std::string error;
    const auto rule = LinePattern::Compile(pattern, &error);
    ASSERT_TRUE(rule) << c.marked << ": " << pattern << ": " << error;
    EXPECT_TRUE(rule->Matches(c.marked)) << pattern;
    for (const char* line : c.like) EXPECT_TRUE(rule->Matches(line)) << pattern << " / " << line;
    for (const char* line : c.unlike) EXPECT_FALSE(rule->Matches(line)) << pattern << " / " << line;
  }
  EXPECT_EQ(PatternOfLine("没有编号的话"), "");
}

TEST(LinePattern, RefusesWhatDoesNotCompileAndSaysWhy) {
  std::string error;
  EXPECT_FALSE(LinePattern::Compile("第(", &error));
  EXPECT_FALSE(error.empty());
  const auto rule = LinePattern::Compile("^◆\\d+◆", &error);
  ASSERT_TRUE(rule);
  EXPECT_TRUE(rule->Matches("◆12◆ 开端"));
  EXPECT_FALSE(rule->Matches("\xFF\xFE broken bytes"));  // invalid UTF-8 matches nothing
}

}  // namespace
}  // namespace sablorin

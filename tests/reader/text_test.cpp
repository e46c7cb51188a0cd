#include "reader/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reader/paths.h"

namespace sablorin {
namespace {

TEST(NumberToText, WritesSignedDecimal) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(-1), "-1");
  EXPECT_EQ(NumberToText(2147483647), "2147483647");
  EXPECT_EQ(NumberToText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

struct NumberCase {
  std::string text;
  double number;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class TextToNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumberTest, ReadsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(TextToNumber(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumberTest,
    ::testing::Values(NumberCase{"12345", 12345}, NumberCase{"1", 1}, NumberCase{"", 0},
                      NumberCase{"\xCA\xD7\xD2\xB3", 0},  // 首页
                      NumberCase{"-1", -1}, NumberCase{" 42abc", 42}, NumberCase{"\t+7", 7},
                      NumberCase{"1.5e3x", 1500}, NumberCase{".5", 0.5}, NumberCase{"3.", 3},
                      NumberCase{"2e", 2}, NumberCase{"-", 0}, NumberCase{".", 0},
                      NumberCase{"e5", 0}, NumberCase{"4294967295", 4294967295.0},
                      // Full-width digits, sign, point and blank read like their ASCII forms.
                      NumberCase{"\xA3\xB1\xA3\xB2\xA3\xB3", 123},
                      NumberCase{"\xA1\xA1\xA3\xAD\xA3\xB4\xA3\xAE\xA3\xB5", -4.5},
                      NumberCase{"\xA3\xB9\xA3\xC5\xA3\xB2", 900},  // full-width E is an exponent
                      NumberCase{"\xA1\xAB"
                                 "5",
                                 0},               // full-width tilde is no number
                      NumberCase{"7\xB0\xA1", 7},  // a GBK character ends the number
                      NumberCase{"8\xA3", 8}));    // a lone last lead byte is dropped

TEST(TextToNumber, OverflowIsInfiniteAndUnderflowIsZero) {
  EXPECT_TRUE(std::isinf(TextToNumber("1e999")));
  EXPECT_EQ(TextToNumber("1e-999"), 0.0);
}

TEST(TruncateToInteger, RoundsTowardZeroWithinRange) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(TruncateToInteger(1.9), 1);
  EXPECT_EQ(TruncateToInteger(-1.9), -1);
  EXPECT_EQ(TruncateToInteger(4294967295.0), 4294967295LL);
  EXPECT_EQ(TruncateToInteger(9223372036854774784.0), 9223372036854774784LL);
  EXPECT_EQ(TruncateToInteger(9223372036854775808.0), kMin);
  EXPECT_EQ(TruncateToInteger(-9223372036854775808.0), kMin);
  EXPECT_EQ(TruncateToInteger(-1e300), kMin);
  EXPECT_EQ(TruncateToInteger(std::numeric_limits<double>::infinity()), kMin);
  EXPECT_EQ(TruncateToInteger(std::nan("")), kMin);
}

TEST(FindText, MatchesBytesFromStartNeverInsideACharacter) {
  EXPECT_EQ(FindText("D:\\Books\\TXT\\a.txt", "txt", 1, false), 16);
  EXPECT_EQ(FindText("D:\\BOOK.TXT", "txt", 1, false), -1);
  EXPECT_EQ(FindText("D:\\BOOK.TXT", "txt", 1, true), 9);
  EXPECT_EQ(FindText("abcabc", "abc", 2, false), 4);
  EXPECT_EQ(FindText("abc", "abc", -5, false), 1);
  EXPECT_EQ(FindText("abc", "", 3, false), 1);
  EXPECT_EQ(FindText("abc", "", 4, false), -1);
  EXPECT_EQ(FindText("", "", 1, false), -1);
  EXPECT_EQ(FindText("ab", "abc", 1, false), -1);
  // "tx" hidden as the second byte of 0xB0 0x74 must not match; the real one at 4 does.
  EXPECT_EQ(FindText("\xB0tx"
                     "txt",
                     "txt", 1, false),
            4);
  EXPECT_EQ(FindText("\xB0txt", "txt", 1, false), -1);
  // A lead byte standing last may itself match, but nothing follows it.
  EXPECT_EQ(FindText("a\xB0", "\xB0", 1, false), 2);
  EXPECT_EQ(FindText("a\xB0", "z", 1, false), -1);
  EXPECT_EQ(FindText("\xB0\xA1", "\xB0\xA1", 1, false), 1);
}

TEST(CompareText, ComparesUnsignedBytes) {
  EXPECT_EQ(CompareText({}, ""), 0);
  EXPECT_EQ(CompareText("1", "1 "), -1);
  EXPECT_EQ(CompareText("\xB0", "A"), 1);
  EXPECT_EQ(CompareText("A", "\xB0"), -1);
  EXPECT_EQ(CompareText(std::string("a\0b", 3), std::string("a\0b", 3)), 0);
}

TEST(ConcatText, JoinsInOrder) {
  EXPECT_EQ(ConcatText(std::string("line"), "\r\n"), "line\r\n");
  EXPECT_EQ(ConcatText("", std::string(), "x"), "x");
}

TEST(AbsolutePath, ARelativePathIsTakenFromItsFolderAsATerminalMeansIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"book.txt", "/home/r/books/book.txt"},
      {"./sub//book.txt", "/home/r/books/sub/book.txt"},
      {"../other/book.txt", "/home/r/other/book.txt"},
      {"../../../../book.txt", "/book.txt"},  // no further up than the root
      {"/abs/./x/../book.txt", "/abs/book.txt"},
      {"\xCA\xE9/\xB5\xDA\xD2\xBB.txt",
       "/home/r/books/\xCA\xE9/\xB5\xDA\xD2\xBB.txt"},  // GBK bytes
      {"", ""},
  };
  for (const auto& [path, absolute] : cases) {
    EXPECT_EQ(AbsolutePath(path, "/home/r/books"), absolute) << path;
  }
}

}  // namespace
}  // namespace sablorin

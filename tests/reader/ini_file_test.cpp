#include "reader/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sablorin {
namespace {

// Written the way a Windows program leaves it: CR LF, blanks, quotes, mixed case.
constexpr std::string_view kWindowsFile =
    "; reader settings\r\n"
    "[Suming]\r\n"
    "1 = D:\\\xCA\xE9\\novel.txt \r\n"
    "\r\n"
    "[ NUM ]\r\n"
    "1=\" 12345 \"\r\n"
    "2='quoted'\r\n"
    "junk line\r\n"
    "a=b=c\r\n"
    "[fanye]\r\n"
    "1=\xCA\xD7\xD2\xB3\r\n"
    "[odd]section]\r\n"
    "k='x\"\r\n"
    "[num]\r\n"
    "1=second section loses\r\n";

TEST(IniLookup, ReadsAFileWrittenOnWindows) {
  EXPECT_EQ(IniLookup(kWindowsFile, "suming", "1"), "D:\\\xCA\xE9\\novel.txt");
  EXPECT_EQ(IniLookup(kWindowsFile, "num", "1"), " 12345 ");
  EXPECT_EQ(IniLookup(kWindowsFile, "Num", "2"), "quoted");
  EXPECT_EQ(IniLookup(kWindowsFile, "num", "a"), "b=c");
  EXPECT_EQ(IniLookup(kWindowsFile, "FANYE", "1"), "\xCA\xD7\xD2\xB3");
  EXPECT_EQ(IniLookup(kWindowsFile, "odd]section", "k"), "'x\"");
  EXPECT_EQ(IniLookup(kWindowsFile, "num", "junk line"), std::nullopt);
  EXPECT_EQ(IniLookup(kWindowsFile, "num", "3"), std::nullopt);
  EXPECT_EQ(IniLookup(kWindowsFile, "missing", "1"), std::nullopt);
  EXPECT_EQ(IniLookup("", "num", "1"), std::nullopt);
}

TEST(IniLookup, AcceptsEveryLineEndAndAByteOrderMark) {
  for (std::string_view content :
       {"\xEF\xBB\xBF[num]\r\n1=7\r\n", "[num]\n1=7\n", "[num]\r1=7\r", "[num]\n1=7"}) {
    EXPECT_EQ(IniLookup(content, "num", "1"), "7") << content;
  }
}

TEST(IniLookup, FirstOfTwoEqualKeysWins) {
  EXPECT_EQ(IniLookup("[s]\n1=first\n1=second\n", "s", "1"), "first");
}

TEST(IniStore, WritesANewFileWithCrLf) {
  std::string content = IniStore("", "suming", "1", "/books/a.txt");
  content = IniStore(content, "fanye", "1", "\xCA\xD7\xD2\xB3");
  content = IniStore(content, "suming", "2", "");
  EXPECT_EQ(content,
            "[suming]\r\n1=/books/a.txt\r\n2=\r\n"
            "[fanye]\r\n1=\xCA\xD7\xD2\xB3\r\n");
}

TEST(IniStore, RewriteKeepsEveryOtherLineAsItStood) {
  std::string content = IniStore(kWindowsFile, "NUM", "1", "678");
  content = IniStore(content, "num", "3", "new");
  content = IniStore(content, "extra", "1", "x");
  EXPECT_EQ(content,
            "; reader settings\r\n"
            "[Suming]\r\n"
            "1 = D:\\\xCA\xE9\\novel.txt \r\n"
            "\r\n"
            "[ NUM ]\r\n"
            "1=678\r\n"
            "2='quoted'\r\n"
            "junk line\r\n"
            "a=b=c\r\n"
            "3=new\r\n"
            "[fanye]\r\n"
            "1=\xCA\xD7\xD2\xB3\r\n"
            "[odd]section]\r\n"
            "k='x\"\r\n"
            "[num]\r\n"
            "1=second section loses\r\n"
            "[extra]\r\n"
            "1=x\r\n");
}

TEST(IniStore, NewKeyGoesBeforeTheBlankLinesEndingItsSection) {
  EXPECT_EQ(IniStore("[a]\n1=x\n\n[b]\n", "a", "2", "y"), "[a]\n1=x\n2=y\n\n[b]\n");
}

TEST(IniStore, KeepsLineEndsAndAddsOneToAnUnendedLastLine) {
  EXPECT_EQ(IniStore("[a]\n1=x", "a", "2", "y"), "[a]\n1=x\n2=y\n");
  EXPECT_EQ(IniStore("[a]\r1=x", "b", "1", "y"), "[a]\r1=x\r[b]\r1=y\r");
  EXPECT_EQ(IniStore("\xEF\xBB\xBF[a]\n", "a", "1", "y"), "\xEF\xBB\xBF[a]\n1=y\n");
}

TEST(IniStore, ValuesReadBackByteForByte) {
  std::string every_byte;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') every_byte.push_back(static_cast<char>(b));
  }
  for (const std::string& value :
       {every_byte, std::string(" padded "), std::string("\"both\""), std::string("'x'"),
        std::string("\""), std::string("  "), std::string("; not a comment"),
        std::string("[not a header]"), std::string("a=b"), std::string()}) {
    const std::string content = IniStore("[s]\r\n1=old\r\n", "s", "1", value);
    EXPECT_EQ(IniLookup(content, "s", "1"), value) << value;
  }
}

TEST(IniCanStore, RefusesWhatWouldBreakTheFile) {
  EXPECT_TRUE(IniCanStore("suming", "1", "/a/b.txt"));
  EXPECT_TRUE(IniCanStore("s", "1", ""));
  for (const auto& [section, key, value] :
       std::vector<std::array<std::string, 3>>{{"s", "1", "a\nb"},
                                               {"s", "1", "a\rb"},
                                               {"s", "1", std::string("a\0b", 3)},
                                               {"s\n", "1", "v"},
                                               {"s", "1\r", "v"},
                                               {"", "1", "v"},
                                               {"  ", "1", "v"},
                                               {"s", "", "v"},
                                               {"s", ";1", "v"},
                                               {"s", "[1", "v"},
                                               {"s", "a=b", "v"}}) {
    EXPECT_FALSE(IniCanStore(section, key, value)) << section << "/" << key << "/" << value;
  }
}

}  // namespace
}  // namespace sablorin

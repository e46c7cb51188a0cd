// The rules every toolkit applies alike, checked once here.
#include "toolkit/window_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "toolkit/command_keys.h"
#include "toolkit/text_form.h"

namespace sablorin {
namespace {

TEST(TextForm, ValidUtf8WithAHighByteIsUtf8AndAnythingElseGbk) {
  struct Case {
    const char* bytes;
    TextForm form;
  };
  const Case cases[] = {
      {"\xE4\xB9\xA6", TextForm::kUtf8},  // 书
      {"/books/\xE4\xB9\xA6.txt", TextForm::kUtf8},
      {"\xCA\xE9", TextForm::kGbk},          // 书 in GBK
      {"plain", TextForm::kGbk},             // the same bytes either way
      {"\xC0\x80", TextForm::kGbk},          // overlong
      {"\xE0\x80\x80", TextForm::kGbk},      // overlong
      {"\xED\xA0\x80", TextForm::kGbk},      // a surrogate
      {"\xF4\x90\x80\x80", TextForm::kGbk},  // above U+10FFFF
      {"\xE4\xB9", TextForm::kGbk},          // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(FormOfShownText(c.bytes), c.form) << c.bytes;
}

TEST(TextForm, APageIsDecidedByItsFirstHighByteUntilReset) {
  PageTextForm page;
  EXPECT_EQ(page.Of("ascii"), TextForm::kGbk);
  EXPECT_EQ(page.Of("\xE4\xB9\xA6"), TextForm::kUtf8);
  EXPECT_EQ(page.Of("\xCA\xE9"), TextForm::kUtf8);  // decided: a GBK line does not switch it
  page.Reset();
  EXPECT_EQ(page.Of("\xCA\xE9"), TextForm::kGbk);
  EXPECT_EQ(page.Of("\xC3\xA9"), TextForm::kGbk);  // valid UTF-8 by chance, in a GBK page
}

TEST(WindowRules, FontHeightIsPointsTimesDpiOver72Rounded) {
  struct Case {
    int points, dpi, pixels;
  };
  const Case cases[] = {
      {12, 96, 16}, {12, 120, 20}, {0, 96, 0},
      {-5, 96, 0},  {1, 108, 2},  // 1.5 rounds away from zero
      {1, 84, 1},   {72, 96, 96},  {2000000000, 96, kLargestControlSize},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontPixelHeight(c.points, c.dpi), c.pixels) << c.points << " at " << c.dpi;
  }
}

TEST(WindowRules, DesignSizesScaleByDpiOver96Rounded) {
  struct Case {
    int design, dpi, pixels;
  };
  const Case cases[] = {
      {877, 96, 877},
      {877, 192, 1754},
      {877, 144, 1316},  // 1315.5 away from zero
      {-5, 144, -8},
      {-16, 120, -20},
      {46, 120, 58},
      {0, 192, 0},
      {2000000000, 192, std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledToDpi(c.design, c.dpi), c.pixels) << c.design << " at " << c.dpi;
  }
  EXPECT_EQ(DesignOfScaled(1366, 192), 683);
  EXPECT_EQ(DesignOfScaled(1316, 144), 877);
  for (const int dpi : {96, 120, 144, 168, 192, 288}) {
    for (int design = -50; design <= 1000; ++design) {
      ASSERT_EQ(DesignOfScaled(ScaledToDpi(design, dpi), dpi), design) << design << " at " << dpi;
    }
  }
}

TEST(WindowRules, AWindowIsFittedIntoTheWorkArea) {
  struct Case {
    ControlRect window, area, fitted;
  };
  const ControlRect area{0, 0, 1366, 728};
  const Case cases[] = {
      {{244, 57, 877, 654}, area, {244, 57, 877, 654}},              // fits: left alone
      {{-195, -290, 1754, 1308}, area, {0, 0, 1366, 728}},           // too large: the area
      {{900, 500, 877, 654}, area, {489, 74, 877, 654}},             // over the edges: moved in
      {{0, 0, 400, 300}, {100, 40, 800, 600}, {100, 40, 400, 300}},  // an area not at 0,0
      {{10, 10, 0, -4}, area, {10, 10, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToArea(c.window, c.area), c.fitted)
        << c.window.left << "," << c.window.top << " " << c.window.width << "x" << c.window.height;
  }
}

TEST(WindowRules, DialogFilterIsLabelAndPatternPairsUntilAnEmptyLabel) {
  struct Case {
    const char* filter;
    std::vector<std::pair<std::string, std::string>> entries;
    int index;  // for an initial index of 0
  };
  const Case cases[] = {
      {"*.txt", {{"*.txt", ""}}, 1},  // the open dialog's: a label without a pattern
      {"Text|*.txt|All|*.*", {{"Text", "*.txt"}, {"All", "*.*"}}, 1},
      {"Text|*.txt||ignored|*.x", {{"Text", "*.txt"}}, 1},
      {"Text|*.txt  \t", {{"Text", "*.txt"}}, 1},
      {"|*.txt", {}, 1},
      {"   ", {}, 0},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const DialogFilter& entry : DialogFilters(c.filter)) {
      entries.emplace_back(entry.label, entry.pattern);
    }
    EXPECT_EQ(entries, c.entries) << c.filter;
    EXPECT_EQ(DialogFilterIndex(c.filter, 0), c.index) << c.filter;
  }
  EXPECT_EQ(DialogFilterIndex("*.txt", 2), 3);
  EXPECT_EQ(DialogFilterIndex("*.txt", -4), 1);
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The reader learns the keys from the README and the man page: each key of the table is
// named in both.
TEST(CommandKeys, EveryKeyIsDocumented) {
  const std::string readme = FileText(SABLORIN_SOURCE_DIR "/README.md");
  const std::string manual = FileText(SABLORIN_SOURCE_DIR "/data/sablorin.1");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  for (const CommandRow& row : kCommands) {
    if (row.keys.key == Key::kNone) continue;
    const std::string keys = KeyChordText(row.keys);
    EXPECT_NE(readme.find(keys), std::string::npos) << keys << " in README.md";
    EXPECT_NE(manual.find(keys), std::string::npos) << keys << " in sablorin.1";
  }
}

}  // namespace
}  // namespace sablorin

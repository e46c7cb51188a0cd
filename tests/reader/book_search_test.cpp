#include "reader/book_search.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/os_file.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

class BookSearchTest : public ::testing::Test {
 protected:
  int Open(const std::string& bytes) {
    const os::OpenResult opened = os::OpenForReading(dir_.Write("book.txt", bytes));
    EXPECT_GE(opened.handle, 0);
    handle_ = opened.handle;
    return handle_;
  }
  void TearDown() override {
    if (handle_ >= 0) os::Close(handle_);
  }
  testing::TempDir dir_;
  int handle_ = -1;
};

// 中文 then 文中 in GBK: "\xD0\xCE" is the second byte of 中 and the first of 文, no character.
const std::string kGbk = "\xD6\xD0\xCE\xC4\n\xCE\xC4\xD6\xD0\n";

TEST_F(BookSearchTest, MatchesOnlyWhereACharacterStarts) {
  struct Case {
    std::string name;
    TextEncoding encoding;
    std::string book, sought;
    int64_t from;
    std::optional<int64_t> expected;
  };
  const std::string le_zh("\x2D\x4E", 2), le_wen("\x87\x65", 2);
  const Case cases[] = {
      {"GbkPairSeam", TextEncoding::kGb18030, kGbk, "\xD0\xCE", 0, std::nullopt},
      {"GbkWholeCharacter", TextEncoding::kGb18030, kGbk, "\xD6\xD0", 1, 7},
      {"GbkFromTheStart", TextEncoding::kGb18030, kGbk, "\xCE\xC4", 0, 2},
      // A lead byte pairs with what follows, even an ASCII byte.
      {"GbkAsciiAfterLead", TextEncoding::kGb18030,
       "\xB0"
       "a\nab",
       "a", 0, 3},
      {"Big5Seam", TextEncoding::kBig5, "\xA4\xA4\xA4\xE5", "\xA4\xA4", 1, std::nullopt},
      {"Utf16OddOffset", TextEncoding::kUtf16Le, std::string(1, '\0') + le_zh + le_wen, le_zh, 0,
       std::nullopt},
      {"Utf16Even", TextEncoding::kUtf16Le, le_wen + le_zh, le_zh, 0, 2},
      {"Utf8", TextEncoding::kUtf8, "abc中文", "文", 0, 6},
      {"NotThere", TextEncoding::kUtf8, "abc", "x", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const int handle = Open(c.book);
    EXPECT_EQ(FindForward(handle, c.encoding, c.sought, c.from, 1 << 20), c.expected) << c.name;
    os::Close(handle);
    handle_ = -1;
  }
}

TEST_F(BookSearchTest, FindsAcrossBlocksBackwardAndAll) {
  // Matches either side of the search's 1 MiB blocks, one of them cut by a block's edge.
  std::string book(3 << 20, 'x');
  for (size_t i = 0; i < book.size(); i += 1000) book[i] = '\n';
  const int64_t offsets[] = {5, (1 << 20) - 2, (2 << 20) + 7};
  for (int64_t at : offsets) book.replace(static_cast<size_t>(at), 4, "\xD6\xD0\xCE\xC4");
  const int handle = Open(book);
  const TextEncoding gb = TextEncoding::kGb18030;
  EXPECT_EQ(FindForward(handle, gb, "\xD6\xD0\xCE\xC4", 6, INT64_MAX), offsets[1]);
  EXPECT_EQ(FindBackward(handle, gb, "\xD6\xD0\xCE\xC4", 0, offsets[2]), offsets[1]);
  EXPECT_EQ(FindBackward(handle, gb, "\xD6\xD0\xCE\xC4", 0, 5), std::nullopt);
  const std::vector<Match> all = FindAll(handle, gb, "\xD6\xD0\xCE\xC4", 100);
  ASSERT_EQ(all.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(all[i].offset, offsets[i]);
    EXPECT_EQ(all[i].line, offsets[i] / 1000 + 2);  // the book starts with a line feed
  }
  EXPECT_EQ(FindAll(handle, gb, "\xD6\xD0\xCE\xC4", 2).size(), 2u);
}

TEST_F(BookSearchTest, ABigBookSearchedInHalvesLosesNoMatchAndNoLine) {
  std::string book(66 << 20, 'x');
  for (size_t i = 99; i < book.size(); i += 100) book[i] = '\n';
  const int64_t middle = static_cast<int64_t>(book.size() / 2);
  // One match on each side, one cut by the middle, one at the very end.
  const int64_t offsets[] = {10, middle - 2, middle + 50, static_cast<int64_t>(book.size()) - 4};
  for (int64_t at : offsets) book.replace(static_cast<size_t>(at), 4, "\xD6\xD0\xCE\xC4");
  const int handle = Open(book);
  const std::vector<Match> all = FindAll(handle, TextEncoding::kGb18030, "\xD6\xD0\xCE\xC4", 100);
  ASSERT_EQ(all.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].offset, offsets[i]);
    EXPECT_EQ(all[i].line, offsets[i] / 100 + 1);
  }
  EXPECT_EQ(FindForward(handle, TextEncoding::kGb18030, "\xD6\xD0\xCE\xC4", 11, INT64_MAX),
            offsets[1]);
  EXPECT_EQ(FindForward(handle, TextEncoding::kGb18030, "\xD6\xD0\xCE\xC4", middle, INT64_MAX),
            offsets[2]);
}

TEST_F(BookSearchTest, ACancelledSearchStops) {
  const int handle = Open(std::string(4 << 20, 'x'));
  TaskControl* seen = nullptr;
  BackgroundTask task([&](TaskControl& control) {
    seen = &control;
    while (!control.cancelled()) {
    }
    EXPECT_FALSE(FindForward(handle, TextEncoding::kUtf8, "y", 0, INT64_MAX, &control));
  });
  task.Cancel();
  task.Join();
  EXPECT_TRUE(task.finished());
  EXPECT_NE(seen, nullptr);
}

TEST_F(BookSearchTest, LineStartIsFoundInEveryEncoding) {
  EXPECT_EQ(LineStartOf(Open("ab\ncd\nef"), TextEncoding::kUtf8, 4), 3);
  EXPECT_EQ(LineStartOf(handle_, TextEncoding::kUtf8, 3), 3);
  EXPECT_EQ(LineStartOf(handle_, TextEncoding::kUtf8, 1), 0);
  os::Close(handle_);
  // In UTF-16LE the byte 0x0A of U+4E0A is no line feed.
  const std::string le = std::string("a\0\n\0\x0A\x4E", 6) + std::string("b\0", 2);
  EXPECT_EQ(LineStartOf(Open(le), TextEncoding::kUtf16Le, 7), 4);
}

}  // namespace
}  // namespace sablorin

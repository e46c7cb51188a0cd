#include "reader/chapter_index.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "reader/settings.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

class ChapterIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv(kCacheHome);
    old_cache_home_ = old ? old : "";
    SetCacheHome(dir_.File("cache"));
    SetProgramDirectoryForTesting(dir_.path());
  }
  void TearDown() override { SetCacheHome(old_cache_home_); }

#ifdef _WIN32
  static constexpr char kCacheHome[] = "LOCALAPPDATA";
  static void SetCacheHome(const std::string& folder) { _putenv_s(kCacheHome, folder.c_str()); }
#else
  static constexpr char kCacheHome[] = "XDG_CACHE_HOME";
  static void SetCacheHome(const std::string& folder) {
    if (folder.empty()) {
      ::unsetenv(kCacheHome);
    } else {
      ::setenv(kCacheHome, folder.c_str(), 1);
    }
  }
#endif

  // An indexer of the book the path names now.
  static std::unique_ptr<ChapterIndexer> IndexerOf(const std::string& path,
                                                   TextEncoding encoding = TextEncoding::kUtf8) {
    return std::make_unique<ChapterIndexer>(os::OpenForReading(path).handle, path, encoding);
  }
  static ChapterIndexer::State WaitFor(const std::unique_ptr<ChapterIndexer>& indexer) {
    return WaitFor(*indexer);
  }
  static ChapterIndexer::State WaitFor(const ChapterIndexer& indexer) {
    for (int i = 0; i < 2000 && !indexer.Now().finished; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return indexer.Now();
  }

  testing::TempDir dir_;
  std::string old_cache_home_;
};

TEST_F(ChapterIndexTest, ScansInTheBackgroundThenServesTheCacheUntilTheBookChanges) {
  const std::string book = dir_.Write("book.txt", "第一章 甲\n正文\n第二章 乙\n正文\n");
  EXPECT_FALSE(ReadChapterCache(book, TextEncoding::kUtf8));
  {
    const ChapterIndexer::State state = WaitFor(IndexerOf(book));
    ASSERT_TRUE(state.finished);
    EXPECT_FALSE(state.failed);
    EXPECT_EQ(state.percent, 100);
    EXPECT_EQ(state.chapters->size(), 2u);
  }
  const auto cached = ReadChapterCache(book, TextEncoding::kUtf8);
  ASSERT_TRUE(cached);
  EXPECT_EQ(*cached, (std::vector<Chapter>{{0, "第一章 甲", 1}, {21, "第二章 乙", 1}}));
  // Another encoding, or a changed book, is scanned again.
  EXPECT_FALSE(ReadChapterCache(book, TextEncoding::kGb18030));
  dir_.Write("book.txt", "第一章 甲\n正文\n第二章 乙\n正文\n第三章 丙\n");
  EXPECT_FALSE(ReadChapterCache(book, TextEncoding::kUtf8));
}

TEST_F(ChapterIndexTest, TheOpenBookIsScannedNotTheOneRenamedOverItsPath) {
  const std::string book = dir_.Write("book.txt", "第一章 甲\n正文\n第二章 乙\n正文\n");
  const std::string download = dir_.Write("new.txt", "序\n第一章 甲\n正文\n");
  const ChapterIndexer indexer(os::OpenForReading(book).handle, book, TextEncoding::kUtf8,
                               std::chrono::milliseconds(50));
#ifdef _WIN32
  // Windows renames nothing over an open file: an updater moves the book aside first.
  std::filesystem::rename(book, dir_.File("old.txt"));
#endif
  std::filesystem::rename(download, book);
  const ChapterIndexer::State state = WaitFor(indexer);
  ASSERT_FALSE(state.failed);
  EXPECT_EQ(*state.chapters, (std::vector<Chapter>{{0, "第一章 甲", 1}, {21, "第二章 乙", 1}}));
  EXPECT_FALSE(std::filesystem::exists(ChapterCacheFile(book)));  // not kept as the new one's
}

#ifndef _WIN32  // the change time and HOME are POSIX's
TEST_F(ChapterIndexTest, ABookRewrittenInPlaceWithItsSizeAndTimeKeptIsScannedAgain) {
  const std::string book = dir_.Write("book.txt", "第一章 甲\n正文\n第二章 乙\n正文\n");
  WaitFor(IndexerOf(book));
  ASSERT_TRUE(ReadChapterCache(book, TextEncoding::kUtf8));
  struct stat before {};
  ASSERT_EQ(::stat(book.c_str(), &before), 0);
  // As a copy that keeps times does: the same size, new bytes, the old modification time.
  for (struct stat after{}; ::stat(book.c_str(), &after) == 0 &&
                            after.st_ctim.tv_nsec == before.st_ctim.tv_nsec &&
                            after.st_ctim.tv_sec == before.st_ctim.tv_sec;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the clock's grain
    const int fd = ::open(book.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "第一回", 9, 0), 9);
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, book.c_str(), times, 0), 0);
  }
  EXPECT_FALSE(ReadChapterCache(book, TextEncoding::kUtf8));
}
#endif

TEST_F(ChapterIndexTest, ACacheThatDoesNotFitTheBookIsNotTrusted) {
  const std::string book = dir_.Write("book.txt", "第一章 甲\n正文\n第二章 乙\n正文\n");
  WaitFor(IndexerOf(book));
  const std::string cache = testing::ReadBytes(ChapterCacheFile(book));
  const std::string head = cache.substr(0, cache.find('\n', cache.find('\n') + 1) + 1);
  ASSERT_TRUE(ReadChapterCache(book, TextEncoding::kUtf8));
  for (const std::string body : {"0\t1\ta\n999\t1\tpast the end\n", "21\t1\tb\n0\t1\ta\n",
                                 "0\t1\ta\n3\t1\tmid-line\n", "0\t7\tlevel\n", "0\t1\t\xFF\n"}) {
    testing::TempDir::WriteTo(ChapterCacheFile(book), head + body);
    EXPECT_FALSE(ReadChapterCache(book, TextEncoding::kUtf8)) << body;
  }
}

#ifndef _WIN32  // the change time and HOME are POSIX's
TEST_F(ChapterIndexTest, ARelativeHomeNeverPutsTheCacheWhereTheProgramRuns) {
  ::unsetenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string old_home = home ? home : "";
  ::setenv("HOME", "books", 1);
  EXPECT_EQ(ChapterCacheFile(dir_.File("a.txt")).front(), '/');
  ::setenv("HOME", old_home.c_str(), 1);
}
#endif

TEST_F(ChapterIndexTest, ABookThatCannotBeReadFinishesAsFailed) {
  const ChapterIndexer::State state = WaitFor(IndexerOf(dir_.File("missing.txt")));
  EXPECT_TRUE(state.finished);
  EXPECT_TRUE(state.failed);
}

TEST_F(ChapterIndexTest, TheReadersMarksAreKeptPerBookAndWinOverTheScan) {
  const std::string book = dir_.File("a.txt");
  ChapterMarks marks;
  marks.not_chapters.insert(10);
  marks.chapters[30] = "我的\t标题";
  marks.rule = "^◆[0-9]+◆";
  ASSERT_TRUE(WriteChapterMarks(book, marks));
  const ChapterMarks read = ReadChapterMarks(book);
  EXPECT_EQ(read.rule, marks.rule);
  EXPECT_EQ(read.not_chapters, marks.not_chapters);
  EXPECT_EQ(read.chapters.at(30), "我的 标题");  // a tab would break the line
  EXPECT_TRUE(ReadChapterMarks(dir_.File("b.txt")).chapters.empty());

  const std::vector<Chapter> scanned = {{0, "第一章", 1}, {10, "第二章", 1}, {50, "第三章", 1}};
  EXPECT_EQ(ApplyMarks(scanned, read),
            (std::vector<Chapter>{{0, "第一章", 1}, {30, "我的 标题", 1}, {50, "第三章", 1}}));
}

}  // namespace
}  // namespace sablorin

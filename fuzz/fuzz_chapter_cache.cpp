// The chapter cache: a cache is taken only where it fits its book (offsets that rise within
// it and start its lines, titles and levels the scan gives), and what a scan of the book
// stores reads back as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reader/chapter_choice.h"
#include "reader/chapter_index.h"
#include "reader/chapter_scan.h"
#include "reader/os_file.h"
#include "reader/utf8.h"

namespace {

using namespace sablorin;
using fuzz::Require;

// As the cache keeps titles: one a line.
std::vector<Chapter> OneLined(std::vector<Chapter> chapters) {
  for (Chapter& chapter : chapters) {
    for (char& c : chapter.title) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
  }
  return chapters;
}

void CheckFits(const std::vector<Chapter>& chapters, std::string_view book,
               TextEncoding encoding) {
  int64_t last = -1;
  for (const Chapter& chapter : chapters) {
    Require(chapter.offset > last, "offsets rise");
    Require(chapter.offset < static_cast<int64_t>(book.size()), "offsets lie in the book");
    Require(fuzz::StartsLine(book, chapter.offset, encoding), "a heading starts a line");
    Require(ValidUtf8(chapter.title) == chapter.title, "titles are UTF-8");
    Require(chapter.level == 0 || chapter.level == 1, "levels are the scan's");
    last = chapter.offset;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const TextEncoding encoding = input.Encoding();
  const std::string book(input.Until('\x1F'));
  const std::string body(input.Rest());
  const os::OpenResult opened = os::OpenForReading(fuzz::WriteFile("book.txt", book));
  Require(opened.handle >= 0, "the book opens");
  const std::optional<os::FileStamp> stamp = os::StampOfOpen(opened.handle);
  Require(stamp.has_value(), "the book has a stamp");

  // Any text after this book's own head.
  const std::string text = ChapterCacheText(*stamp, encoding, {}) + body;
  if (const auto taken = ChaptersOfCache(text, opened.handle, *stamp, encoding)) {
    CheckFits(*taken, book, encoding);
    Require(ChaptersOfCache(ChapterCacheText(*stamp, encoding, *taken), opened.handle, *stamp,
                            encoding) == taken,
            "a cache taken reads back as it was");
  }

  // What a scan finds is stored, and taken back whole.
  std::vector<HeadingFound> found;
  if (ScanHeadings(
          opened.handle, encoding, [](int64_t, const std::vector<HeadingFound>&) { return true; },
          found)) {
    const std::vector<Chapter> chapters = SelectChapters(std::move(found));
    CheckFits(chapters, book, encoding);
    Require(ChaptersOfCache(ChapterCacheText(*stamp, encoding, chapters), opened.handle, *stamp,
                            encoding) == OneLined(chapters),
            "a scan's chapters are taken back from their cache");
  }
  os::Close(opened.handle);
  return 0;
}

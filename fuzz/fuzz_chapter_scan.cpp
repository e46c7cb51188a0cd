// The chapter scan over any book in each encoding: headings lie in the book, rise and start
// its lines; the line start after any offset is one; and a book scanned in two halves, split
// at a line start as the command line does, gives the chapters of the whole scan.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reader/chapter_choice.h"
#include "reader/chapter_scan.h"
#include "reader/os_file.h"
#include "reader/utf8.h"

namespace {

using namespace sablorin;
using fuzz::Require;

constexpr auto kGoOn = [](int64_t, const std::vector<HeadingFound>&) { return true; };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const TextEncoding encoding = input.Encoding();
  const uint8_t split_at = input.Byte();
  const std::string book(input.Rest());
  const auto book_size = static_cast<int64_t>(book.size());
  const os::OpenResult opened = os::OpenForReading(fuzz::WriteFile("book.txt", book));
  Require(opened.handle >= 0, "the book opens");

  std::vector<HeadingFound> whole;
  Require(ScanHeadings(opened.handle, encoding, kGoOn, whole), "the book is scanned");
  int64_t last = -1;
  for (const HeadingFound& found : whole) {
    Require(found.offset > last && found.offset < book_size, "headings rise within the book");
    Require(fuzz::StartsLine(book, found.offset, encoding), "a heading starts a line");
    Require(ValidUtf8(found.title) == found.title, "titles are UTF-8");
    last = found.offset;
  }
  const std::vector<Chapter> chapters = SelectChapters(whole);
  for (const Chapter& chapter : chapters) {
    bool among = false;
    for (const HeadingFound& found : whole) among |= found.offset == chapter.offset;
    Require(among, "a chapter is a heading found");
  }

  const int64_t offset = book_size * split_at / 256;
  const int64_t middle = LineStartAfter(opened.handle, encoding, offset);
  if (middle >= 0) {
    Require(middle > offset - offset % UnitSize(encoding) && middle < book_size,
            "the line start after an offset lies after it, in the book");
    Require(fuzz::StartsLine(book, middle, encoding), "the line start after an offset is one");
    std::vector<HeadingFound> first, second;
    int64_t first_lines = 0, second_lines = 0;
    Require(ScanRange(opened.handle, encoding, 0, middle, kGoOn, first, first_lines) &&
                ScanRange(opened.handle, encoding, middle, INT64_MAX, kGoOn, second, second_lines),
            "both halves are scanned");
    for (HeadingFound& found : second) {
      found.text_line += first_lines;
      first.push_back(std::move(found));
    }
    Require(SelectChapters(std::move(first)) == chapters,
            "two halves give the chapters of the whole");
  }
  os::Close(opened.handle);
  return 0;
}

#include "reader/chapter_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include "reader/line_decoder.h"
#include "reader/line_feeds.h"
#include "reader/os_file.h"
#include "reader/utf8.h"

namespace sablorin {
namespace {

// Small enough that a block read stays in the processor's cache while it is searched.
constexpr size_t kBlockSize = 256 << 10;
// A line longer than this is never a heading; its bytes need not be kept across blocks.
constexpr size_t kLongestHeadingChars = 60;
// The scan reports after every block, so that a request to stop is heard at once.
constexpr int64_t kReportEvery = kBlockSize;

// Characters that a heading's line may start with, once spaces are skipped: a heading's
// first word, a bracket, or the decoration that downloads put before one.
constexpr std::string_view kFirstCharacters =
    "第卷正目【[〔（(「『<《〈序楔引前番尾后後终終完上"
    "CcPpEeIiAaFf0123456789０１２３４５６７８９"
    "☆★●◎◇◆□■△▲▽▼※＊*#＃=＝~～-－—─━_＿·•";
constexpr std::string_view kLeadingSpaces = " \t\u3000\u00A0\uFEFF";
// The bytes of a line that may be a story's name (two to eight characters).
constexpr size_t kShortestNameChars = 2;
constexpr size_t kLongestNameChars = 8;

// A character's bytes in the book's encoding, packed into one number for lookups.
uint32_t Pack(std::string_view bytes) {
  uint32_t code = 0;
  for (char b : bytes.substr(0, 4)) code = code << 8 | static_cast<unsigned char>(b);
  return code | static_cast<uint32_t>(bytes.size()) << 29;
}

std::vector<uint32_t> PackedSet(std::string_view characters, TextEncoding encoding) {
  std::vector<uint32_t> set;
  for (const std::string& character : SplitUtf8(characters)) {
    if (const auto encoded = FromUtf8(character, encoding)) set.push_back(Pack(*encoded));
  }
  std::sort(set.begin(), set.end());
  return set;
}

// Whether every character of `bytes` is a Han character (U+3400 to U+9FFF), told from the
// encoded bytes, so that short lines of dialogue and punctuation are never decoded.
bool AllHan(std::string_view bytes, TextEncoding encoding) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = at(i);
    switch (encoding) {
      case TextEncoding::kGb18030:  // punctuation and symbols lead with 0xA1 to 0xA9
        if (b < 0x81 || (b >= 0xA1 && b <= 0xA9) || i + 1 >= bytes.size()) return false;
        i += at(i + 1) >= '0' && at(i + 1) <= '9' ? 4 : 2;
        break;
      case TextEncoding::kBig5:  // Han from 0xA4 to 0xF9
        if (b < 0xA4 || b > 0xF9) return false;
        i += 2;
        break;
      case TextEncoding::kUtf8:
        if (i + 2 >= bytes.size() ||
            !((b >= 0xE4 && b <= 0xE9) || (b == 0xE3 && at(i + 1) >= 0x90))) {
          return false;
        }
        i += 3;
        break;
      case TextEncoding::kUtf16Le:
      case TextEncoding::kUtf16Be: {
        if (i + 1 >= bytes.size()) return false;
        const unsigned high = encoding == TextEncoding::kUtf16Le ? at(i + 1) : b;
        if (high < 0x34 || high > 0x9F) return false;
        i += 2;
        break;
      }
    }
  }
  return true;
}

class LineSifter {
 public:
  LineSifter(TextEncoding encoding, const LinePattern* rule)
      : encoding_(encoding),
        rule_(rule),
        unit_(UnitSize(encoding)),
        first_(PackedSet(kFirstCharacters, encoding)),
        spaces_(PackedSet(kLeadingSpaces, encoding)),
        decoder_(encoding),
        han_bytes_(encoding == TextEncoding::kUtf8 ? 3 : 2),
        longest_(kLongestHeadingChars * (encoding == TextEncoding::kUtf8 ? 3 : 2)) {
    const std::string wide = FromUtf8("\u3000", encoding).value_or(" ");
    wide_space_size_ = std::min(wide.size(), sizeof(wide_space_));
    std::memcpy(wide_space_, wide.data(), wide_space_size_);
    for (uint32_t code : first_) may_start_[FirstByte(code)] = true;
    for (uint32_t code : spaces_) may_indent_[FirstByte(code)] = true;
  }

  size_t longest() const { return longest_; }
  int64_t text_lines() const { return text_lines_; }

  // A line too long to be a heading, seen by its start: a line of text all the same.
  void LongLine(std::string_view start, std::vector<HeadingFound>& found) {
    Neighbour(found, false, Indentation(start) > 0, true);
    ++text_lines_;
    blank_before_ = false;
    after_volume_ = false;
  }

  // Looks at one line (without its line end) that starts at `offset`. Most lines are blank
  // or too long for a heading: they are settled here, the rest looked at closer.
  void Sift(std::string_view line, int64_t offset, std::vector<HeadingFound>& found) {
    line = WithoutCarriageReturn(line);
    const size_t start = Indentation(line);
    const size_t length = line.size() - start;
    if (pending_ != SIZE_MAX) {
      Neighbour(found, length == 0, start > 0, length > kLongestNameChars * han_bytes_);
    }
    if (length == 0) {
      blank_before_ = true;
      return;
    }
    ++text_lines_;
    // A volume's heading sets off the name under it as a blank line would: 卷一 / 考城隍.
    const bool blank_before = blank_before_ || after_volume_;
    blank_before_ = false;
    after_volume_ = false;
    if (length <= longest_) LookCloser(line.substr(start), offset, start, blank_before, found);
  }

  // The end of the range stands where a blank line would.
  void Finish(std::vector<HeadingFound>& found) { Neighbour(found, true, false, false); }

 private:
  // A line short enough for a heading, `rest` after its indentation of `start` bytes; kept
  // out of the loop over every line, which stays small.
  [[gnu::noinline]] void LookCloser(std::string_view rest, int64_t offset, size_t start,
                                    bool blank_before, std::vector<HeadingFound>& found) {
    // Most lines start with a byte no heading starts with: one lookup settles them.
    bool may_be = may_start_[static_cast<unsigned char>(rest[0])] &&
                  std::binary_search(first_.begin(), first_.end(),
                                     Pack(rest.substr(0, CharacterLength(rest, encoding_))));
    // A story's name: short, all Han, where it could stand alone.
    const bool name = !may_be && (blank_before || start == 0) &&
                      rest.size() >= kShortestNameChars * han_bytes_ &&
                      rest.size() <= kLongestNameChars * han_bytes_ && AllHan(rest, encoding_);
    if (!may_be && !name && !rule_) return;
    decoder_.Decode(rest, points_);
    const std::u32string_view trimmed = TrimSpaces(points_);
    std::optional<HeadingShape> shape;
    if (rule_ && rule_->Matches(CodePointsToUtf8(trimmed))) {
      shape = HeadingShape{.kind = HeadingKind::kRule, .separated = true};
    } else if (may_be || name) {
      shape = ShapeOfHeading(trimmed);
    }
    if (!shape) return;
    found.push_back({offset, CodePointsToUtf8(trimmed), *shape, text_lines_ - 1, start > 0});
    if (shape->kind == HeadingKind::kTitled) {
      pending_ = found.size() - 1;
      pending_blank_before_ = blank_before;
    }
    after_volume_ = shape->kind == HeadingKind::kVolume ||
                    (shape->kind == HeadingKind::kNumbered && IsVolumeUnit(shape->unit));
  }

  // Whether the line after a possible story's name leaves it alone: between blank lines,
  // set off before a paragraph, or at the margin before an indented one.
  void Neighbour(std::vector<HeadingFound>& found, bool blank, bool indented, bool paragraph) {
    if (pending_ == SIZE_MAX) return;
    HeadingFound& f = found[pending_];
    f.alone =
        (pending_blank_before_ && (blank || paragraph)) || (!f.indented && !blank && indented);
    pending_ = SIZE_MAX;
  }

  std::string_view WithoutCarriageReturn(std::string_view line) const {
    if (unit_ == 1) {
      return line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1);
    }
    if (line.size() < unit_) return line;
    const bool cr = line.substr(line.size() - unit_) == (encoding_ == TextEncoding::kUtf16Le
                                                             ? std::string_view("\r\0", 2)
                                                             : std::string_view("\0\r", 2));
    return cr ? line.substr(0, line.size() - unit_) : line;
  }

  // The bytes of spaces the line starts with.
  size_t Indentation(std::string_view line) const {
    size_t start = 0;
    // Most paragraphs start with full-width spaces: compared at once, not looked up.
    const size_t wide = wide_space_size_;
    while (start + wide <= line.size() && line[start] == wide_space_[0] &&
           line[start + wide - 1] == wide_space_[wide - 1] &&
           (wide < 3 || line[start + 1] == wide_space_[1])) {
      start += wide;
    }
    if (unit_ == 1) {
      while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    }
    if (start == line.size() || !may_indent_[static_cast<unsigned char>(line[start])]) {
      return start;
    }
    return OtherSpaces(line, start);
  }

  // The same past `start`, for the spaces that are looked up.
  size_t OtherSpaces(std::string_view line, size_t start) const {
    for (;;) {
      if (unit_ == 1) {
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
      }
      if (start == line.size() || !may_indent_[static_cast<unsigned char>(line[start])]) {
        return start;
      }
      const size_t length =
          std::min(line.size() - start, CharacterLength(line.substr(start), encoding_));
      if (!std::binary_search(spaces_.begin(), spaces_.end(), Pack(line.substr(start, length)))) {
        return start;
      }
      start += length;
    }
  }

  static unsigned char FirstByte(uint32_t packed) {
    const uint32_t length = packed >> 29;
    return static_cast<unsigned char>(packed >> (8 * (length - 1)));
  }

  TextEncoding encoding_;
  const LinePattern* rule_;
  size_t unit_;
  std::vector<uint32_t> first_, spaces_;
  bool may_start_[256] = {};
  bool may_indent_[256] = {};
  LineDecoder decoder_;
  std::u32string points_;    // of the line looked at, kept for its capacity
  char wide_space_[4] = {};  // U+3000 in the encoding, as the compare wants it at hand
  size_t wide_space_size_ = 0;
  size_t han_bytes_;
  size_t longest_;
  int64_t text_lines_ = 0;
  bool blank_before_ = true;   // the start of the book is as good as a blank line
  size_t pending_ = SIZE_MAX;  // a possible name waiting for the line after it
  bool pending_blank_before_ = false;
  bool after_volume_ = false;  // the last line read was a volume's heading
};

// How the book ends its lines: a line feed (CR LF included), or a carriage return alone.
enum class LineEnds { kFeed, kReturn };

// A book without a single line feed in its first block, but with carriage returns, ends its
// lines with them alone.
LineEnds LineEndsOf(std::string_view start, TextEncoding encoding) {
  const size_t unit = UnitSize(encoding);
  const size_t low = encoding == TextEncoding::kUtf16Be ? 1 : 0;
  bool cr = false;
  for (size_t i = 0; i + unit <= start.size(); i += unit) {
    const char c = start[i + low];
    const bool whole = unit == 1 || start[i + 1 - low] == '\0';
    if (c == '\n' && whole) return LineEnds::kFeed;
    cr = cr || (c == '\r' && whole);
  }
  return cr ? LineEnds::kReturn : LineEnds::kFeed;
}

// How the book ends its lines, from its first block: the same for every range of it.
LineEnds LineEndsOfBook(int handle, TextEncoding encoding) {
  std::string head(kBlockSize, '\0');
  const int64_t n = os::ReadAt(handle, head.data(), head.size(), 0);
  return LineEndsOf(std::string_view(head.data(), static_cast<size_t>(std::max<int64_t>(0, n))),
                    encoding);
}

// Where the line that starts at `from` ends: the index of its line feed's first byte, or
// npos. UTF-16 line feeds are whole units on even offsets from the buffer's start.
size_t FindLineFeed(const char* data, size_t from, size_t size, TextEncoding encoding) {
  if (UnitSize(encoding) == 1) {
    // Half the lines of a book that spaces its paragraphs are blank: no call for them.
    if (from < size && data[from] == '\n') return from;
    if (from + 1 < size && data[from] == '\r' && data[from + 1] == '\n') return from + 1;
    const void* at = std::memchr(data + from, '\n', size - from);
    return at ? static_cast<const char*>(at) - data : std::string_view::npos;
  }
  const bool big_endian = encoding == TextEncoding::kUtf16Be;
  for (size_t i = from; i + 1 < size;) {
    const void* at =
        std::memchr(data + i + (big_endian ? 1 : 0), '\n', size - i - (big_endian ? 1 : 0));
    if (!at) return std::string_view::npos;
    const size_t newline = static_cast<const char*>(at) - data;
    const size_t unit = newline - (big_endian ? 1 : 0);
    if ((unit - from) % 2 == 0 && unit + 1 < size && data[unit + (big_endian ? 0 : 1)] == '\0') {
      return unit;
    }
    i = unit + ((unit - from) % 2 == 0 ? 2 : 1);
  }
  return std::string_view::npos;
}

// The same for a book that ends lines with a carriage return: the end and its length in
// bytes (a CR LF is one end). A CR last in the buffer waits for the next block unless `end`.
size_t FindLineReturn(const char* data, size_t from, size_t size, TextEncoding encoding, bool end,
                      size_t& length) {
  const size_t unit = UnitSize(encoding);
  const size_t low = encoding == TextEncoding::kUtf16Be ? 1 : 0;
  const auto is = [&](size_t i, char c) {
    return data[i + low] == c && (unit == 1 || data[i + 1 - low] == '\0');
  };
  for (size_t i = from; i + unit <= size; i += unit) {
    if (is(i, '\n')) {
      length = unit;
      return i;
    }
    if (!is(i, '\r')) continue;
    if (i + 2 * unit > size && !end) return std::string_view::npos;
    length = i + 2 * unit <= size && is(i + unit, '\n') ? 2 * unit : unit;
    return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool ScanHeadings(int handle, TextEncoding encoding,
                  const std::function<bool(int64_t, const std::vector<HeadingFound>&)>& report,
                  std::vector<HeadingFound>& found, const LinePattern* rule) {
  int64_t text_lines = 0;
  return ScanRange(handle, encoding, 0, INT64_MAX, report, found, text_lines, rule);
}

bool ScanRange(int handle, TextEncoding encoding, int64_t from, int64_t to,
               const std::function<bool(int64_t, const std::vector<HeadingFound>&)>& report,
               std::vector<HeadingFound>& found, int64_t& text_lines, const LinePattern* rule) {
  LineSifter sifter(encoding, rule);
  const size_t unit = UnitSize(encoding);
  std::string buffer(kBlockSize + sifter.longest() + 8, '\0');
  size_t kept = 0;             // bytes of an unfinished line carried to the buffer's start
  int64_t kept_offset = from;  // the file offset of the buffer's first byte
  int64_t read_at = from;
  bool skipping = false;                                   // inside a line too long to be a heading
  const LineEnds ends = LineEndsOfBook(handle, encoding);  // every range reads as the whole
  int64_t next_report = kReportEvery;
  LineFeeds feeds;  // where one-byte units end lines with LF
  for (;;) {
    const int64_t n =
        os::ReadAt(handle, buffer.data() + kept,
                   static_cast<size_t>(std::min<int64_t>(kBlockSize, to - read_at)), read_at);
    if (n < 0) return false;
    const bool end = n == 0;
    read_at += n;
    const size_t size = kept + static_cast<size_t>(n);
    size_t line_start = 0;
    if (ends == LineEnds::kFeed && unit == 1) feeds.Reset(buffer.data(), size);
    for (;;) {
      size_t length = unit;
      const size_t feed = ends == LineEnds::kReturn ? FindLineReturn(buffer.data(), line_start,
                                                                     size, encoding, end, length)
                          : unit == 1               ? feeds.Next()
                                      : FindLineFeed(buffer.data(), line_start, size, encoding);
      if (feed == std::string_view::npos) break;
      if (!skipping) {
        sifter.Sift(std::string_view(buffer.data() + line_start, feed - line_start),
                    kept_offset + static_cast<int64_t>(line_start), found);
      }
      skipping = false;
      line_start = feed + length;
    }
    if (end) {
      if (!skipping && line_start < size) {
        sifter.Sift(std::string_view(buffer.data() + line_start, size - line_start),
                    kept_offset + static_cast<int64_t>(line_start), found);
      }
      break;
    }
    // The unfinished line moves to the front, unless it is already too long to matter.
    if (size - line_start > sifter.longest()) {
      if (!skipping)
        sifter.LongLine(std::string_view(buffer.data() + line_start, size - line_start), found);
      skipping = true;
      // Keep a whole unit's parity: an odd byte of UTF-16 goes along; and a CR that may
      // be half of a CR LF.
      size_t rest = (size - line_start) % unit;
      if (ends == LineEnds::kReturn && size - rest >= unit + line_start) rest += unit;
      std::memmove(buffer.data(), buffer.data() + size - rest, rest);
      kept_offset += static_cast<int64_t>(size - rest);
      kept = rest;
    } else {
      std::memmove(buffer.data(), buffer.data() + line_start, size - line_start);
      kept_offset += static_cast<int64_t>(line_start);
      kept = size - line_start;
    }
    if (read_at >= next_report) {
      next_report = read_at + kReportEvery;
      if (!report(read_at, found)) return false;
    }
  }
  sifter.Finish(found);
  report(read_at, found);
  text_lines = sifter.text_lines();
  return true;
}

int64_t LineStartAfter(int handle, TextEncoding encoding, int64_t offset) {
  const size_t unit = UnitSize(encoding);
  std::string piece(64 * 1024, '\0');
  const LineEnds ends = LineEndsOfBook(handle, encoding);
  offset -= offset % static_cast<int64_t>(unit);
  for (;;) {
    const int64_t n = os::ReadAt(handle, piece.data(), piece.size(), offset);
    if (n <= 0) return -1;
    size_t length = unit;
    const bool last = n < static_cast<int64_t>(piece.size());
    const size_t end =
        ends == LineEnds::kFeed
            ? FindLineFeed(piece.data(), 0, static_cast<size_t>(n), encoding)
            : FindLineReturn(piece.data(), 0, static_cast<size_t>(n), encoding, last, length);
    if (end != std::string_view::npos) {
      const int64_t start = offset + static_cast<int64_t>(end + length);
      return last && start >= offset + n ? -1 : start;
    }
    // An odd last byte of UTF-16 is no unit: the file ends before it. A CR last in the
    // piece is read again with what follows it.
    int64_t whole_units = n - n % static_cast<int64_t>(unit);
    if (ends == LineEnds::kReturn && !last) whole_units -= static_cast<int64_t>(unit);
    if (whole_units <= 0) return -1;
    offset += whole_units;
  }
}

bool FindChapters(int handle, TextEncoding encoding, std::vector<Chapter>& chapters,
                  const LinePattern* rule) {
  // Two halves at once, split at a line start: the machine's cores share the work.
  const auto go_on = [](int64_t, const auto&) { return true; };
  const int64_t size = os::FileSize(handle);
  const int64_t middle = size > (64 << 20) ? LineStartAfter(handle, encoding, size / 2) : -1;
  std::vector<HeadingFound> first, second;
  int64_t first_lines = 0, second_lines = 0;
  bool second_read = true;
  if (middle > 0) {
    std::thread helper([&] {
      second_read =
          ScanRange(handle, encoding, middle, INT64_MAX, go_on, second, second_lines, rule);
    });
    const bool first_read = ScanRange(handle, encoding, 0, middle, go_on, first, first_lines, rule);
    helper.join();
    if (!first_read) return false;
  } else if (!ScanRange(handle, encoding, 0, INT64_MAX, go_on, first, first_lines, rule)) {
    return false;
  }
  if (!second_read) return false;
  first.reserve(first.size() + second.size());
  for (HeadingFound& f : second) {
    f.text_line += first_lines;
    first.push_back(std::move(f));
  }
  second = {};
  chapters = SelectChapters(std::move(first));
  return true;
}

}  // namespace sablorin

#include "reader/chapter_scan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>

#include "reader/os_file.h"
#include "reader/os_transcode.h"
#include "reader/utf8.h"

namespace sablorin {
namespace {

// Small enough that a block read stays in the processor's cache while it is searched.
constexpr size_t kBlockSize = 256 << 10;
// A line longer than this is never a heading; its bytes need not be kept across blocks.
constexpr size_t kLongestHeadingChars = 60;
constexpr int kLongestTitle = 40;
// The scan reports after every block, so that a request to stop is heard at once.
constexpr int64_t kReportEvery = kBlockSize;
// Words that follow a number in running text but never start a heading's title.
constexpr std::u32string_view kGluedParticles = U"的了是在中里时后就也还都和与把被给对个位次天年名";

// Characters that a heading's line may start with, once spaces are skipped.
constexpr std::string_view kFirstCharacters =
    "第卷正【[〔（(「『<《序楔引前番尾后後终終完上CcPp0123456789０１２３４５６７８９";
constexpr std::string_view kLeadingSpaces = " \t\u3000\u00A0\uFEFF";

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

// The length of the character at the start of `bytes` in the encoding.
size_t CharacterLength(std::string_view bytes, TextEncoding encoding) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  switch (encoding) {
    case TextEncoding::kUtf8:
      return std::max<size_t>(1, Utf8SequenceLength(bytes.substr(0, 4)));
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return 2;
    case TextEncoding::kGb18030:
      if (b < 0x80) return 1;
      return bytes.size() >= 4 && bytes[1] >= '0' && bytes[1] <= '9' ? 4 : 2;
    case TextEncoding::kBig5:
      return b < 0x80 ? 1 : 2;
  }
  return 1;
}

class LineSifter {
 public:
  explicit LineSifter(TextEncoding encoding)
      : encoding_(encoding),
        first_(PackedSet(kFirstCharacters, encoding)),
        spaces_(PackedSet(kLeadingSpaces, encoding)),
        to_utf8_(IconvName(encoding), "UTF-8", "\xEF\xBF\xBD"),
        longest_(kLongestHeadingChars * (encoding == TextEncoding::kUtf8 ? 3 : 2)) {
    for (uint32_t code : first_) may_start_[FirstByte(code)] = true;
    for (uint32_t code : spaces_) may_start_[FirstByte(code)] = true;
    may_start_['\r'] = true;  // a CR alone still makes a blank line
  }

  size_t longest() const { return longest_; }
  int64_t text_lines() const { return text_lines_; }
  // A line too long to be a heading is still a line of text.
  void CountLongLine() { ++text_lines_; }

  // Looks at one line (without its line feed) that starts at `offset`.
  void Sift(std::string_view line, int64_t offset, std::vector<HeadingFound>& found) {
    size_t start = 0;
    uint32_t first = 0;
    for (;;) {
      if (UnitSize(encoding_) == 1) {
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
      }
      if (start == line.size()) return;  // a blank line
      // Most lines start with a byte no heading or space starts with: one lookup settles them.
      if (!may_start_[static_cast<unsigned char>(line[start])]) {
        ++text_lines_;
        return;
      }
      const size_t length =
          std::min(line.size() - start, CharacterLength(line.substr(start), encoding_));
      first = Pack(line.substr(start, length));
      if (!std::binary_search(spaces_.begin(), spaces_.end(), first)) break;
      start += length;
    }
    const std::string_view rest = line.substr(start);
    if (rest.empty() || IsCarriageReturn(rest)) return;  // a blank line
    ++text_lines_;
    if (rest.size() > longest_ || !std::binary_search(first_.begin(), first_.end(), first)) return;
    const std::string text =
        encoding_ == TextEncoding::kUtf8 ? ValidUtf8(rest) : to_utf8_.Convert(rest);
    const std::u32string points = Utf8ToCodePoints(text);
    const std::u32string_view trimmed = TrimSpaces(points);
    const auto shape = ShapeOfHeading(trimmed);
    if (!shape) return;
    found.push_back({offset, CodePointsToUtf8(trimmed), *shape, text_lines_ - 1, start > 0});
  }

 private:
  static bool IsCarriageReturn(std::string_view content) {
    return content == "\r" || content == std::string_view("\r\0", 2) ||
           content == std::string_view("\0\r", 2);
  }

  static unsigned char FirstByte(uint32_t packed) {
    const uint32_t length = packed >> 29;
    return static_cast<unsigned char>(packed >> (8 * (length - 1)));
  }

  TextEncoding encoding_;
  std::vector<uint32_t> first_, spaces_;
  bool may_start_[256] = {};
  os::Transcoder to_utf8_;
  size_t longest_;
  int64_t text_lines_ = 0;
};

// Where the line that starts at `from` ends: the index of its line feed's first byte, or
// npos. UTF-16 line feeds are whole units on even offsets from the buffer's start.
size_t FindLineFeed(const char* data, size_t from, size_t size, TextEncoding encoding) {
  if (UnitSize(encoding) == 1) {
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

bool Keeps(const HeadingFound& f) {
  return f.shape.separated && !f.shape.sentence && !f.shape.closing &&
         f.shape.title_length <= kLongestTitle;
}

bool IsChapterUnit(char32_t unit) { return unit != 0 && !IsVolumeUnit(unit); }

// A table of contents may space a heading otherwise than the text does: 第一章 出发 and
// 第一章　出发 are the same heading.
std::string WithoutSpaces(std::string_view title) {
  std::string key;
  key.reserve(title.size());
  for (size_t i = 0; i < title.size(); ++i) {
    if (title[i] == ' ' || title[i] == '\t') continue;
    if (title.compare(i, 3, "\u3000") == 0) {
      i += 2;
      continue;
    }
    key.push_back(title[i]);
  }
  return key;
}

}  // namespace

bool ScanHeadings(int handle, TextEncoding encoding,
                  const std::function<bool(int64_t, const std::vector<HeadingFound>&)>& report,
                  std::vector<HeadingFound>& found) {
  int64_t text_lines = 0;
  return ScanRange(handle, encoding, 0, INT64_MAX, report, found, text_lines);
}

bool ScanRange(int handle, TextEncoding encoding, int64_t from, int64_t to,
               const std::function<bool(int64_t, const std::vector<HeadingFound>&)>& report,
               std::vector<HeadingFound>& found, int64_t& text_lines) {
  LineSifter sifter(encoding);
  const size_t unit = UnitSize(encoding);
  std::string buffer(kBlockSize + sifter.longest() + 8, '\0');
  size_t kept = 0;             // bytes of an unfinished line carried to the buffer's start
  int64_t kept_offset = from;  // the file offset of the buffer's first byte
  int64_t read_at = from;
  bool skipping = false;  // inside a line too long to be a heading
  int64_t next_report = kReportEvery;
  for (;;) {
    const int64_t n =
        os::ReadAt(handle, buffer.data() + kept,
                   static_cast<size_t>(std::min<int64_t>(kBlockSize, to - read_at)), read_at);
    if (n < 0) return false;
    const bool end = n == 0;
    read_at += n;
    const size_t size = kept + static_cast<size_t>(n);
    size_t line_start = 0;
    for (;;) {
      const size_t feed = FindLineFeed(buffer.data(), line_start, size, encoding);
      if (feed == std::string_view::npos) break;
      if (skipping) {
        sifter.CountLongLine();
      } else {
        sifter.Sift(std::string_view(buffer.data() + line_start, feed - line_start),
                    kept_offset + static_cast<int64_t>(line_start), found);
      }
      skipping = false;
      line_start = feed + unit;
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
      skipping = true;
      // Keep a whole unit's parity: an odd byte of UTF-16 goes along.
      const size_t rest = (size - line_start) % unit;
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
  report(read_at, found);
  text_lines = sifter.text_lines();
  return true;
}

std::vector<Chapter> ClearChapters(const std::vector<HeadingFound>& found) {
  std::vector<Chapter> chapters;
  for (const HeadingFound& f : found) {
    if (f.shape.kind != HeadingKind::kListed && Keeps(f)) {
      chapters.push_back({f.offset, f.title, IsVolumeUnit(f.shape.unit) ? 0 : 1});
    }
  }
  return chapters;
}

std::vector<Chapter> SelectChapters(std::vector<HeadingFound> found) {
  // The unit the book numbers its chapters with, and how it writes them.
  std::map<char32_t, int> unit_count;
  for (const HeadingFound& f : found) {
    const HeadingShape& s = f.shape;
    if (s.kind == HeadingKind::kNumbered && !s.sentence && !s.closing &&
        s.title_length <= kLongestTitle) {
      ++unit_count[s.unit];
    }
  }
  char32_t main_unit = 0;
  int main_count = 0;
  for (const auto& [unit, count] : unit_count) {
    if (IsChapterUnit(unit) && count > main_count) main_unit = unit, main_count = count;
  }
  const bool has_chapter_units = main_unit != 0;
  if (!has_chapter_units) {
    for (const auto& [unit, count] : unit_count) {
      if (count > main_count) main_unit = unit, main_count = count;
    }
  }

  // Where the book's clear headings stand: most books indent their text, not headings.
  int clear = 0, clear_indented = 0;
  for (const HeadingFound& f : found) {
    if (f.shape.kind == HeadingKind::kNumbered && f.shape.unit == main_unit && Keeps(f)) {
      ++clear;
      clear_indented += f.indented;
    }
  }
  const bool headings_indented = clear_indented * 2 > clear;
  // A title glued to the unit (第一章重生) reads as running text when a particle follows
  // the unit (第一章的…), or when the line sits where the book's clear headings do not.
  const auto glued_like_heading = [&](const HeadingFound& f) {
    return f.shape.unit == main_unit && f.shape.title_length <= 20 &&
           kGluedParticles.find(f.shape.title_start) == std::u32string_view::npos &&
           (clear < 3 || f.indented == headings_indented);
  };
  int glued = 0;
  for (const HeadingFound& f : found) {
    glued += f.shape.kind == HeadingKind::kNumbered && !f.shape.separated && !f.shape.sentence &&
             !f.shape.closing && glued_like_heading(f);
  }
  // The book writes its headings that way, or glues a few where it mostly separates.
  const bool glued_style = glued > clear && glued >= 3;

  std::vector<HeadingFound*> kept;
  int64_t last_number = -1;  // of the last heading kept in the book's own unit
  for (HeadingFound& f : found) {
    const HeadingShape& s = f.shape;
    bool keep = false;
    switch (s.kind) {
      case HeadingKind::kNumbered:
        if (s.closing || s.sentence || s.title_length > kLongestTitle) break;
        if (!s.separated) {
          // Glued, it must also go on the count: 第五回合 in running text does not.
          const bool in_sequence =
              s.number == last_number + 1 || last_number < 0 || (s.number == 1 && last_number > 1);
          if (!glued_like_heading(f) || !in_sequence) break;
          if (!glued_style && (clear < 3 || s.title_length <= 1)) break;
        }
        // A unit the book uses once, besides its own, is a mention, not a heading.
        keep = s.unit == main_unit || IsVolumeUnit(s.unit) || unit_count[s.unit] >= 2;
        break;
      case HeadingKind::kVolume:
      case HeadingKind::kSpecial:
      case HeadingKind::kEnglish:
        keep = Keeps(f) && s.title_length <= 30;
        break;
      case HeadingKind::kListed:
        break;
    }
    if (keep && s.unit == main_unit) last_number = s.number;
    if (keep) kept.push_back(&f);
  }

  // Numbered titles (001 标题) count only in a book without 第 headings, as one rising
  // series of chapters of some length; lists inside the text do not rise that way.
  int numbered = 0;
  for (const HeadingFound* f : kept) numbered += f->shape.kind == HeadingKind::kNumbered;
  if (numbered < 3) {
    std::vector<HeadingFound*> series;
    for (HeadingFound& f : found) {
      if (f.shape.kind != HeadingKind::kListed || f.shape.sentence || f.shape.title_length > 30) {
        continue;
      }
      const bool follows = !series.empty() && f.shape.number == series.back()->shape.number + 1 &&
                           f.text_line - series.back()->text_line >= 4;
      if (follows || (series.empty() && f.shape.number <= 1)) series.push_back(&f);
    }
    if (series.size() >= 3) {
      kept.insert(kept.end(), series.begin(), series.end());
      std::sort(kept.begin(), kept.end(),
                [](const HeadingFound* a, const HeadingFound* b) { return a->offset < b->offset; });
    }
  }

  // A table of contents at the front: headings on lines one after another, each of
  // which comes again later in the book. Repeated headings keep their first line. Only the
  // titles of such runs are looked up again, so this costs little for any book.
  const size_t n = kept.size();
  std::vector<bool> in_run(n, false);
  std::unordered_map<std::string, size_t> last_seen;  // by the title without its spaces
  for (size_t i = 0; i + 1 < n; ++i) {
    if (kept[i + 1]->text_line == kept[i]->text_line + 1) {
      in_run[i] = in_run[i + 1] = true;
      last_seen.emplace(WithoutSpaces(kept[i]->title), 0);
      last_seen.emplace(WithoutSpaces(kept[i + 1]->title), 0);
    }
  }
  for (size_t i = 0; i < n && !last_seen.empty(); ++i) {
    if (auto it = last_seen.find(WithoutSpaces(kept[i]->title)); it != last_seen.end()) {
      it->second = i;
    }
  }
  std::vector<bool> dropped(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (!in_run[i]) continue;
    const std::string key = WithoutSpaces(kept[i]->title);
    const bool repeated = i > 0 && kept[i - 1]->text_line + 1 == kept[i]->text_line &&
                          WithoutSpaces(kept[i - 1]->title) == key;
    dropped[i] = last_seen[key] > i + 1 || repeated;
  }
  std::vector<Chapter> chapters;
  for (size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    HeadingFound& f = *kept[i];
    const bool volume = (f.shape.kind == HeadingKind::kNumbered && IsVolumeUnit(f.shape.unit) &&
                         has_chapter_units) ||
                        f.shape.kind == HeadingKind::kVolume ||
                        (f.shape.kind == HeadingKind::kEnglish && f.shape.unit == U'P');
    chapters.push_back({f.offset, std::move(f.title), volume ? 0 : 1});
  }
  return chapters;
}

int64_t LineStartAfter(int handle, TextEncoding encoding, int64_t offset) {
  const size_t unit = UnitSize(encoding);
  offset -= offset % static_cast<int64_t>(unit);
  std::string piece(64 * 1024, '\0');
  for (;;) {
    const int64_t n = os::ReadAt(handle, piece.data(), piece.size(), offset);
    if (n <= 0) return -1;
    const size_t feed = FindLineFeed(piece.data(), 0, static_cast<size_t>(n), encoding);
    if (feed != std::string_view::npos) return offset + static_cast<int64_t>(feed + unit);
    // An odd last byte of UTF-16 is no unit: the file ends before it.
    const int64_t whole_units = n - n % static_cast<int64_t>(unit);
    if (whole_units == 0) return -1;
    offset += whole_units;
  }
}

bool FindChapters(int handle, TextEncoding encoding, std::vector<Chapter>& chapters) {
  // Two halves at once, split at a line start: the machine's cores share the work.
  const auto go_on = [](int64_t, const auto&) { return true; };
  const int64_t size = os::FileSize(handle);
  const int64_t middle = size > (64 << 20) ? LineStartAfter(handle, encoding, size / 2) : -1;
  std::vector<HeadingFound> first, second;
  int64_t first_lines = 0, second_lines = 0;
  bool second_read = true;
  if (middle > 0) {
    std::thread helper([&] {
      second_read = ScanRange(handle, encoding, middle, INT64_MAX, go_on, second, second_lines);
    });
    const bool first_read = ScanRange(handle, encoding, 0, middle, go_on, first, first_lines);
    helper.join();
    if (!first_read) return false;
  } else if (!ScanRange(handle, encoding, 0, INT64_MAX, go_on, first, first_lines)) {
    return false;
  }
  if (!second_read) return false;
  for (HeadingFound& f : second) {
    f.text_line += first_lines;
    first.push_back(std::move(f));
  }
  chapters = SelectChapters(std::move(first));
  return true;
}

}  // namespace sablorin

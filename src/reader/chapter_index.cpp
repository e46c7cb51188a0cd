#include "reader/chapter_index.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "reader/fnv.h"
#include "reader/os_file.h"
#include "reader/os_store.h"
#include "reader/os_thread.h"
#include "reader/settings.h"
#include "reader/text.h"

namespace sablorin {
namespace {

constexpr std::string_view kCacheHeader = "sablorin chapters 1";
constexpr std::string_view kMarksHeader = "sablorin chapter marks 1";

std::string HexName(const std::string& path) {
  constexpr char kHex[] = "0123456789abcdef";
  uint64_t hash = Fnv1a(path);
  std::string name(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) name[i] = kHex[hash & 15];
  return name;
}

// $XDG_CACHE_HOME/sablorin, else ~/.cache/sablorin: a cache may be lost at any time.
std::string CacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return ConcatText(xdg, "/sablorin");
  const std::string home = os::HomeFolder();
  return home.empty() ? "" : ConcatText(home, "/.cache/sablorin");
}

std::string StampText(const os::FileStamp& stamp, TextEncoding encoding) {
  return ConcatText(EncodingName(encoding), "\t", NumberToText(stamp.size), "\t",
                    NumberToText(stamp.modified_ns), "\t",
                    NumberToText(static_cast<int64_t>(stamp.inode)));
}

// Titles are kept one a line: tabs and line ends inside them become spaces.
std::string OneLine(std::string title) {
  std::replace_if(
      title.begin(), title.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return title;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "offset<TAB>rest": false when the offset is not a plain non-negative number.
bool SplitOffset(std::string_view line, int64_t& offset, std::string_view& rest) {
  const size_t tab = line.find('\t');
  const std::string_view number = line.substr(0, tab);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos ||
      number.size() > 18) {
    return false;
  }
  std::from_chars(number.data(), number.data() + number.size(), offset);
  rest = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  return true;
}

void WriteCache(const std::string& path, TextEncoding encoding, const os::FileStamp& stamp,
                const std::vector<Chapter>& chapters) {
  const std::string folder = CacheFolder();
  if (folder.empty() || !os::MakeFolders(folder)) return;
  std::string text = ConcatText(kCacheHeader, "\n", StampText(stamp, encoding), "\n");
  for (const Chapter& chapter : chapters) {
    text += ConcatText(NumberToText(chapter.offset), "\t", NumberToText(chapter.level), "\t",
                       OneLine(chapter.title), "\n");
  }
  os::StoreFile(os::FinalTarget(ChapterCacheFile(path)), text);  // a lost cache costs a scan
}

}  // namespace

std::vector<Chapter> ApplyMarks(std::vector<Chapter> chapters, const ChapterMarks& marks) {
  std::erase_if(chapters, [&](const Chapter& c) {
    return marks.not_chapters.count(c.offset) || marks.chapters.count(c.offset);
  });
  for (const auto& [offset, title] : marks.chapters) chapters.push_back({offset, title, 1});
  std::sort(chapters.begin(), chapters.end(),
            [](const Chapter& a, const Chapter& b) { return a.offset < b.offset; });
  return chapters;
}

ChapterMarks ReadChapterMarks(const std::string& path) {
  ChapterMarks marks;
  const auto text =
      os::ReadWholeFile(ConcatText(SettingsFolder(), "/chapter-marks/", HexName(path)));
  if (!text) return marks;
  const std::vector<std::string_view> lines = Lines(*text);
  if (lines.size() < 2 || lines[0] != kMarksHeader || lines[1] != path) return marks;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.size() < 2) continue;
    int64_t offset;
    std::string_view title;
    if (!SplitOffset(line.substr(1), offset, title)) continue;
    if (line[0] == '-') marks.not_chapters.insert(offset);
    if (line[0] == '+') marks.chapters[offset] = std::string(title);
  }
  return marks;
}

bool WriteChapterMarks(const std::string& path, const ChapterMarks& marks) {
  if (path.find('\n') != std::string::npos) return false;
  const std::string folder = ConcatText(SettingsFolder(), "/chapter-marks");
  if (!os::MakeFolders(folder)) return false;
  std::string text = ConcatText(kMarksHeader, "\n", path, "\n");
  for (int64_t offset : marks.not_chapters) text += ConcatText("-", NumberToText(offset), "\n");
  for (const auto& [offset, title] : marks.chapters) {
    text += ConcatText("+", NumberToText(offset), "\t", OneLine(title), "\n");
  }
  const std::string file = os::FinalTarget(ConcatText(folder, "/", HexName(path)));
  os::WriterLock lock(file);
  return os::StoreFile(file, text);
}

std::string ChapterCacheFile(const std::string& path) {
  return ConcatText(CacheFolder(), "/", HexName(path), ".chapters");
}

std::optional<std::vector<Chapter>> ReadChapterCache(const std::string& path,
                                                     TextEncoding encoding) {
  const auto stamp = os::StampOf(path);
  if (!stamp || CacheFolder().empty()) return std::nullopt;
  const auto text = os::ReadWholeFile(ChapterCacheFile(path));
  if (!text) return std::nullopt;
  const std::vector<std::string_view> lines = Lines(*text);
  if (lines.size() < 2 || lines[0] != kCacheHeader || lines[1] != StampText(*stamp, encoding)) {
    return std::nullopt;  // another book at this path, or the book changed
  }
  std::vector<Chapter> chapters;
  for (size_t i = 2; i < lines.size(); ++i) {
    int64_t offset;
    std::string_view rest;
    if (!SplitOffset(lines[i], offset, rest) || rest.size() < 2 || rest[1] != '\t') {
      return std::nullopt;
    }
    chapters.push_back({offset, std::string(rest.substr(2)), rest[0] == '0' ? 0 : 1});
  }
  return chapters;
}

ChapterIndexer::ChapterIndexer(std::string path, TextEncoding encoding,
                               std::chrono::milliseconds delay)
    : path_(std::move(path)), encoding_(encoding), delay_(delay), thread_([this] { Run(); }) {}

ChapterIndexer::~ChapterIndexer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}

ChapterIndexer::State ChapterIndexer::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

void ChapterIndexer::Run() {
  os::LowerThreadPriority();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_.wait_for(lock, delay_, [this] { return stop_.load(); })) return;
  }
  if (auto cached = ReadChapterCache(path_, encoding_)) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.chapters = std::move(*cached);
    state_.percent = 100;
    state_.finished = true;
    return;
  }
  const auto stamp = os::StampOf(path_);
  const os::OpenResult opened = os::OpenForReading(path_);
  if (!stamp || opened.handle < 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.failed = state_.finished = true;
    return;
  }
  const int64_t size = std::max<int64_t>(1, stamp->size);
  std::vector<HeadingFound> found;
  size_t shown = 0;  // of the headings found, those already in the state
  const bool whole = ScanHeadings(
      opened.handle, encoding_,
      [&](int64_t done, const std::vector<HeadingFound>& so_far) {
        const std::vector<HeadingFound> fresh(so_far.begin() + static_cast<ptrdiff_t>(shown),
                                              so_far.end());
        shown = so_far.size();
        std::vector<Chapter> clear = ClearChapters(fresh);
        std::lock_guard<std::mutex> lock(mutex_);
        state_.chapters.insert(state_.chapters.end(), std::make_move_iterator(clear.begin()),
                               std::make_move_iterator(clear.end()));
        state_.percent = static_cast<int>(std::min<int64_t>(99, done * 100 / size));
        return !stop_.load();
      },
      found);
  os::Close(opened.handle);
  std::vector<Chapter> chapters = SelectChapters(std::move(found));
  // A book that changed while it was scanned is scanned again next time.
  if (whole && os::StampOf(path_) == stamp) WriteCache(path_, encoding_, *stamp, chapters);
  std::lock_guard<std::mutex> lock(mutex_);
  state_.chapters = std::move(chapters);
  state_.percent = 100;
  state_.finished = true;
  state_.failed = !whole && !stop_;
}

}  // namespace sablorin

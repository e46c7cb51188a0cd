#include "handlers/chapter_navigation.h"

#include <algorithm>
#include <memory>

#include "handlers/page_navigation.h"
#include "reader/book_file.h"
#include "reader/chapter_index.h"
#include "reader/settings.h"
#include "reader/text.h"
#include "toolkit/toolkit.h"

namespace sablorin {
namespace {

// The scan waits this long, so that the page just shown is on the screen before it starts.
constexpr std::chrono::milliseconds kScanDelay(150);

struct ChapterState {
  std::unique_ptr<ChapterIndexer> indexer;
  std::vector<Chapter> found;  // once the indexer finished
  ChapterMarks marks;
  bool finished = false;
};

ChapterState& State() {
  static ChapterState state;
  return state;
}

// Takes over what the indexer found, once it is done.
ChapterIndexer::State Refresh() {
  ChapterState& state = State();
  if (!state.indexer) return {state.found, 100, state.finished, false};
  ChapterIndexer::State now = state.indexer->Now();
  if (now.finished) {
    state.found = now.chapters;
    state.finished = true;
    state.indexer.reset();
  }
  return now;
}

int64_t PageStart() { return std::max<int64_t>(0, StoredOffset(ReadSetting("num", "1", ""))); }

int Percent(int64_t offset, int64_t size) {
  return size > 0 ? static_cast<int>(std::min<int64_t>(100, offset * 100 / size)) : 0;
}

// The line of the page that the context menu was opened on: its offset and its text.
bool ContextLine(int64_t& offset, std::string& text) {
  const int line = GetContextLine(编辑框1);
  if (BookHandle == 0 || line < 0 || line >= static_cast<int>(PageLineStarts.size())) {
    return false;
  }
  offset = PageLineStarts[static_cast<size_t>(line)];
  const int64_t position = GetPosition(BookHandle);
  SeekTo(BookHandle, 1, offset);
  text = ReadLine(BookHandle);
  SeekTo(BookHandle, 1, position);
  return true;
}

void StoreMarks() {
  if (!WriteChapterMarks(BookPath, State().marks)) {
    ShowNotice("章节标记未能保存");
  }
}

// Trims the spaces that indent a line, ASCII and full-width.
std::string Trimmed(const std::string& utf8) {
  size_t start = 0, end = utf8.size();
  const auto space_at = [&](size_t i) -> size_t {
    if (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '\r') return 1;
    return utf8.compare(i, 3, "\u3000") == 0 ? 3 : 0;
  };
  while (start < end && space_at(start)) start += space_at(start);
  while (end > start && (utf8[end - 1] == ' ' || utf8[end - 1] == '\t' || utf8[end - 1] == '\r')) {
    --end;
  }
  while (end >= start + 3 && utf8.compare(end - 3, 3, "\u3000") == 0) end -= 3;
  return utf8.substr(start, end - start);
}

}  // namespace

void IndexChapters() {
  if (BookHandle == 0 || BookPath.empty()) return;
  StopChapterIndex();
  ChapterState& state = State();
  state.marks = ReadChapterMarks(BookPath);
  state.indexer = std::make_unique<ChapterIndexer>(BookPath, BookEncoding, kScanDelay);
}

void StopChapterIndex() {
  ChapterState& state = State();
  state.indexer.reset();
  state.found.clear();
  state.marks = {};
  state.finished = false;
}

std::vector<Chapter> KnownChapters() { return ApplyMarks(Refresh().chapters, State().marks); }

int ChapterAt(const std::vector<Chapter>& chapters, int64_t offset) {
  const auto after = std::upper_bound(chapters.begin(), chapters.end(), offset,
                                      [](int64_t at, const Chapter& c) { return at < c.offset; });
  return static_cast<int>(after - chapters.begin()) - 1;
}

void ChapterListRequested() {
  if (BookHandle == 0) return;
  const int64_t size = BookSize(BookHandle);
  const int64_t page_start = PageStart();
  std::vector<Chapter> shown;
  const std::optional<size_t> chosen = ShowChapterList(
      [&] {
        const ChapterIndexer::State now = Refresh();
        shown = ApplyMarks(now.chapters, State().marks);
        ChapterListState list;
        for (const Chapter& c : shown)
          list.rows.push_back({c.title, c.level, Percent(c.offset, size)});
        list.current = ChapterAt(shown, page_start);
        list.scanned = now.percent;
        list.finished = now.finished;
        return list;
      },
      [&](size_t row) {
        if (row >= shown.size()) return;
        State().marks.chapters.erase(shown[row].offset);
        State().marks.not_chapters.insert(shown[row].offset);
        StoreMarks();
      });
  if (chosen && *chosen < shown.size()) JumpTo(shown[*chosen].offset);
}

void NextChapterRequested() {
  const std::vector<Chapter> chapters = KnownChapters();
  const int64_t page_start = PageStart();
  const auto next = std::upper_bound(chapters.begin(), chapters.end(), page_start,
                                     [](int64_t at, const Chapter& c) { return at < c.offset; });
  if (next == chapters.end()) return ShowNotice("已是最后一章");
  JumpTo(next->offset);
}

void PreviousChapterRequested() {
  const std::vector<Chapter> chapters = KnownChapters();
  const int64_t page_start = PageStart();
  const auto at =
      std::lower_bound(chapters.begin(), chapters.end(), page_start,
                       [](const Chapter& c, int64_t offset) { return c.offset < offset; });
  if (at == chapters.begin()) return ShowNotice("已是第一章");
  JumpTo(std::prev(at)->offset);
}

void MarkChapterRequested() {
  int64_t offset;
  std::string line;
  if (!ContextLine(offset, line)) return;
  const std::string title = Trimmed(ToUtf8(line, BookEncoding));
  if (title.empty()) return ShowNotice("空行不能作为章节");
  Refresh();
  State().marks.not_chapters.erase(offset);
  State().marks.chapters[offset] = title;
  StoreMarks();
}

void UnmarkChapterRequested() {
  int64_t offset;
  std::string line;
  if (!ContextLine(offset, line)) return;
  Refresh();
  State().marks.chapters.erase(offset);
  State().marks.not_chapters.insert(offset);
  StoreMarks();
}

}  // namespace sablorin

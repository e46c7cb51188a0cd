#include "reader/book_search.h"

#include <algorithm>
#include <cstring>

#include "reader/book_file.h"
#include "reader/byte_rules.h"
#include "reader/os_file.h"

namespace sablorin {
namespace {

constexpr size_t kSearchBlock = 1 << 20;
// How far back a line's start is looked for: a longer line is read in pieces of this size.
constexpr int64_t kLineLookBack = static_cast<int64_t>(kLongestLine);

bool IsUtf16(TextEncoding encoding) { return UnitSize(encoding) == 2; }

// Whether the UTF-16 unit at `i` (an even offset) is a line feed.
bool IsUnitLineFeed(const char* data, size_t i, TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16Le ? data[i] == '\n' && data[i + 1] == '\0'
                                            : data[i] == '\0' && data[i + 1] == '\n';
}

// The index just past the last line feed in data[0, end), or npos; `base` is the file offset
// of data[0], for the parity of UTF-16 units.
size_t AfterLastLineFeed(const char* data, size_t end, int64_t base, TextEncoding encoding) {
  if (!IsUtf16(encoding)) {
    const void* at = ::memrchr(data, '\n', end);
    return at ? static_cast<const char*>(at) - data + 1 : std::string_view::npos;
  }
  size_t i = end - ((base + static_cast<int64_t>(end)) & 1);  // on a unit boundary
  while (i >= 2) {
    i -= 2;
    if (IsUnitLineFeed(data, i, encoding)) return i + 2;
  }
  return std::string_view::npos;
}

// Walks the pairs of a double-byte line from `start` (a character start) to `target`.
bool PairsReach(const char* data, size_t start, size_t target) {
  size_t j = start;
  while (j < target) j += IsLeadByte(data[j]) ? 2 : 1;
  return j == target;
}

// Whether data[i] starts a character; data[0] lies at file offset `base`.
bool StartsCharacter(int handle, TextEncoding encoding, const char* data, size_t i, int64_t base) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return (static_cast<unsigned char>(data[i]) & 0xC0) != 0x80;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return (base + static_cast<int64_t>(i)) % 2 == 0;
    case TextEncoding::kGb18030:
    case TextEncoding::kBig5:
      break;
  }
  const size_t line_start = AfterLastLineFeed(data, i, base, encoding);
  if (line_start == std::string_view::npos) {
    return IsCharacterStart(handle, encoding, base + static_cast<int64_t>(i));
  }
  return PairsReach(data, line_start, i);
}

size_t CountLineFeeds(const char* data, size_t from, size_t to, int64_t base,
                      TextEncoding encoding) {
  size_t count = 0;
  if (!IsUtf16(encoding)) {
    for (const char* p = data + from;
         (p = static_cast<const char*>(std::memchr(p, '\n', data + to - p))) != nullptr; ++p) {
      ++count;
    }
    return count;
  }
  for (size_t i = from + ((base + static_cast<int64_t>(from)) & 1); i + 1 < to; i += 2) {
    count += IsUnitLineFeed(data, i, encoding);
  }
  return count;
}

// Calls `visit(offset, data, index, base)` for each match that starts in [from, to), in
// order, until it returns false; then `block_done(data, length, base)` for the block's own
// bytes. Blocks overlap by the sought text's length less one.
constexpr auto kNothingToDo = [](const char*, size_t, int64_t) {};

template <typename Visit, typename BlockDone>
bool EachMatch(int handle, std::string_view sought, int64_t from, int64_t to, TaskControl* control,
               Visit visit, BlockDone block_done) {
  if (sought.empty() || from >= to) return true;
  const size_t overlap = sought.size() - 1;
  std::string buffer(kSearchBlock + overlap, '\0');
  const int64_t total = to - from;
  for (int64_t base = from; base < to; base += kSearchBlock) {
    if (control) {
      if (control->cancelled()) return false;
      control->Report(base - from, total);
    }
    const int64_t n = os::ReadAt(handle, buffer.data(), buffer.size(), base);
    if (n <= 0) return n == 0;
    const char* data = buffer.data();
    const size_t limit = static_cast<size_t>(std::min<int64_t>(to - base, kSearchBlock));
    size_t i = 0;
    while (i < limit) {
      const void* at = ::memmem(data + i, static_cast<size_t>(n) - i, sought.data(), sought.size());
      if (!at) break;
      const size_t hit = static_cast<const char*>(at) - data;
      if (hit >= limit) break;
      if (!visit(base + static_cast<int64_t>(hit), data, hit, base)) return true;
      i = hit + 1;
    }
    block_done(data, std::min(limit, static_cast<size_t>(n)), base);
    if (n < static_cast<int64_t>(buffer.size())) break;  // the end of the file
  }
  return true;
}

}  // namespace

bool IsCharacterStart(int handle, TextEncoding encoding, int64_t offset) {
  if (offset <= 0) return offset == 0;
  const int64_t start = std::max<int64_t>(0, offset - kLineLookBack);
  std::string bytes(static_cast<size_t>(offset - start) + 1, '\0');
  const int64_t n = os::ReadAt(handle, bytes.data(), bytes.size(), start);
  if (n < offset - start) return false;
  const size_t i = static_cast<size_t>(offset - start);
  if (encoding != TextEncoding::kGb18030 && encoding != TextEncoding::kBig5) {
    return StartsCharacter(handle, encoding, bytes.data(), i, start);
  }
  const size_t line_start = AfterLastLineFeed(bytes.data(), i, start, encoding);
  // Without a line start in reach, pairs are counted from where the look back began.
  return PairsReach(bytes.data(), line_start == std::string_view::npos ? 0 : line_start, i);
}

int64_t LineStartOf(int handle, TextEncoding encoding, int64_t offset) {
  if (offset <= 0) return 0;
  const int64_t start = std::max<int64_t>(0, offset - kLineLookBack);
  std::string bytes(static_cast<size_t>(offset - start), '\0');
  const int64_t n = os::ReadAt(handle, bytes.data(), bytes.size(), start);
  if (n <= 0) return offset;
  const size_t after = AfterLastLineFeed(bytes.data(), static_cast<size_t>(n), start, encoding);
  if (after != std::string_view::npos) return start + static_cast<int64_t>(after);
  if (start == 0) return 0;
  // A line longer than the look back: the nearest character start before the offset.
  int64_t at = offset;
  if (IsUtf16(encoding)) at -= at % 2;
  while (encoding == TextEncoding::kUtf8 && at > start &&
         (static_cast<unsigned char>(bytes[static_cast<size_t>(at - start)]) & 0xC0) == 0x80) {
    --at;
  }
  return at;
}

std::optional<int64_t> FindForward(int handle, TextEncoding encoding, std::string_view sought,
                                   int64_t from, int64_t to, TaskControl* control) {
  std::optional<int64_t> found;
  EachMatch(
      handle, sought, from, to, control,
      [&](int64_t offset, const char* data, size_t index, int64_t base) {
        if (!StartsCharacter(handle, encoding, data, index, base)) return true;
        found = offset;
        return false;
      },
      kNothingToDo);
  return found;
}

std::optional<int64_t> FindBackward(int handle, TextEncoding encoding, std::string_view sought,
                                    int64_t from, int64_t before, TaskControl* control) {
  // Block by block from the end, the last match of the first block that has one.
  const int64_t step = static_cast<int64_t>(kSearchBlock);
  for (int64_t end = before; end > from;) {
    const int64_t start = std::max(from, end - step);
    if (control) {
      if (control->cancelled()) return std::nullopt;
      control->Report(before - end, before - from);
    }
    std::optional<int64_t> last;
    EachMatch(
        handle, sought, start, end, nullptr,
        [&](int64_t offset, const char* data, size_t index, int64_t base) {
          if (StartsCharacter(handle, encoding, data, index, base)) last = offset;
          return true;
        },
        kNothingToDo);
    if (last) return last;
    end = start;
  }
  return std::nullopt;
}

std::vector<Match> FindAll(int handle, TextEncoding encoding, std::string_view sought, size_t most,
                           TaskControl* control) {
  std::vector<Match> matches;
  int64_t line = 1;
  int64_t counted = 0;  // line feeds are counted up to this offset
  const int64_t size = os::FileSize(handle);
  EachMatch(
      handle, sought, 0, std::max<int64_t>(0, size), control,
      [&](int64_t offset, const char* data, size_t index, int64_t base) {
        if (!StartsCharacter(handle, encoding, data, index, base)) return true;
        const size_t from = static_cast<size_t>(std::max<int64_t>(0, counted - base));
        line += static_cast<int64_t>(CountLineFeeds(data, from, index, base, encoding));
        counted = offset;
        matches.push_back({offset, line});
        return matches.size() < most;
      },
      [&](const char* data, size_t length, int64_t base) {
        const size_t from = static_cast<size_t>(std::max<int64_t>(0, counted - base));
        line += static_cast<int64_t>(CountLineFeeds(data, from, length, base, encoding));
        counted = base + static_cast<int64_t>(length);
      });
  return matches;
}

}  // namespace sablorin

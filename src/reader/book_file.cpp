#include "reader/book_file.h"

#include <array>
#include <cstdint>
#include <map>

#include "reader/byte_rules.h"
#include "reader/os_file.h"

namespace sablorin {
namespace {

struct OpenBookEntry {
  int handle;
  int64_t position;
};

// Numbers are never 0 and never reused while the program runs.
struct BookTable {
  std::map<int32_t, OpenBookEntry> books;
  int32_t last_number = 0;
};

BookTable& Table() {
  static BookTable table;
  return table;
}

OpenBookEntry* Find(int32_t file) {
  auto& books = Table().books;
  const auto it = books.find(file);
  return it == books.end() ? nullptr : &it->second;
}

OpenFailureKind KindOf(os::OpenError error) {
  switch (error) {
    case os::OpenError::kNone:
      return OpenFailureKind::kNone;
    case os::OpenError::kNotFound:
      return OpenFailureKind::kNotFound;
    case os::OpenError::kNoPermission:
      return OpenFailureKind::kNoPermission;
    case os::OpenError::kDirectory:
      return OpenFailureKind::kDirectory;
    case os::OpenError::kNotRegularFile:
      return OpenFailureKind::kNotRegularFile;
    case os::OpenError::kOther:
      break;
  }
  return OpenFailureKind::kOther;
}

void DropFinalCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// The length of the line end at `offset`: 1 for LF, 2 for CR LF, else 0.
int64_t LineEndAt(int handle, int64_t offset) {
  char next[2];
  const int64_t n = os::ReadAt(handle, next, sizeof(next), offset);
  if (n >= 1 && next[0] == '\n') return 1;
  return n == 2 && next[0] == '\r' && next[1] == '\n' ? 2 : 0;
}

}  // namespace

int32_t OpenBook(const std::string& path, OpenFailure* failure) {
  const os::OpenResult opened = os::OpenForReading(path);
  if (failure) *failure = {KindOf(opened.error), opened.system_error};
  if (opened.handle < 0) return 0;
  BookTable& table = Table();
  do {
    table.last_number = table.last_number == INT32_MAX ? 1 : table.last_number + 1;
  } while (table.books.count(table.last_number) != 0);
  table.books[table.last_number] = {opened.handle, 0};
  return table.last_number;
}

void CloseBook(int32_t file) {
  auto& books = Table().books;
  const auto it = books.find(file);
  if (it == books.end()) return;
  os::Close(it->second.handle);
  books.erase(it);
}

std::string ReadLine(int32_t file) {
  OpenBookEntry* book = Find(file);
  if (!book) return "";
  std::array<char, kReadPieceSize> piece;
  std::string line;
  int64_t p = book->position;
  for (;;) {
    const int64_t n = os::ReadAt(book->handle, piece.data(), piece.size(), p);
    if (n < 0) {
      const int64_t size = os::FileSize(book->handle);
      if (size >= 0) book->position = size;
      return "";
    }
    if (n == 0) break;  // end of file: the position stays where the line ran out
    int64_t i = 0;
    while (i < n) {
      const char byte = piece[i];
      if (byte == '\n') {
        line.append(piece.data(), i);
        book->position = p + i + 1;
        DropFinalCarriageReturn(line);
        return line;
      }
      if (byte == '\0' || byte == '\x1a') {
        line.append(piece.data(), i);
        book->position = p + i;  // the end mark is not consumed
        DropFinalCarriageReturn(line);
        return line;
      }
      if (IsLeadByte(byte)) {
        if (i + 1 == n) {
          if (n == kReadPieceSize) break;  // the partner is in the next piece: read the pair whole
          ++i;  // the last byte of the file has no partner; it stays in the line
          continue;
        }
        if (piece[i + 1] == '\0') {
          // No partner before an end mark: keep the lead byte, stop on the mark.
          line.append(piece.data(), i + 1);
          book->position = p + i + 1;
          DropFinalCarriageReturn(line);
          return line;
        }
        i += 2;
        continue;
      }
      ++i;
    }
    line.append(piece.data(), i);
    p += i;
    if (line.size() >= kLongestLine) {
      // The rest of the line comes with the next read, nothing is lost; but a line that
      // ends right here ends with its own line feed, not with an empty read after it.
      const int64_t end = LineEndAt(book->handle, p);
      book->position = p + end;
      if (end == 1) DropFinalCarriageReturn(line);  // the CR LF was cut between the two
      return line;
    }
  }
  book->position = p;
  DropFinalCarriageReturn(line);
  return line;
}

int64_t GetPosition(int32_t file) {
  const OpenBookEntry* book = Find(file);
  return book ? book->position : -1;
}

bool SeekTo(int32_t file, int32_t origin, int64_t offset) {
  OpenBookEntry* book = Find(file);
  if (!book) return false;
  int64_t base;
  switch (origin) {
    case 1:
      base = 0;
      break;
    case 2:
      base = os::FileSize(book->handle);
      if (base < 0) return false;
      break;
    case 3:
      base = book->position;
      break;
    default:
      return false;
  }
  if (offset > INT64_MAX - base) return false;
  const int64_t target = base + offset;
  if (target < 0) return false;
  book->position = target;
  return true;
}

bool SeekToStart(int32_t file) { return SeekTo(file, 1, 0); }

}  // namespace sablorin

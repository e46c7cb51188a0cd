#include "app/book_report.h"

#include <cstring>
#include <string>

#include "reader/chapter_scan.h"
#include "reader/encoding.h"
#include "reader/os_file.h"
#include "reader/text.h"

namespace sablorin {
namespace {

// The book opened for reading, or the exit status after saying why it cannot be.
int OpenOrSay(const std::string& path, std::FILE* errors, int& handle) {
  const os::OpenResult opened = os::OpenForReading(path);
  handle = opened.handle;
  if (handle >= 0) return 0;
  const std::string reason = opened.error == os::OpenError::kDirectory ? "Is a directory"
                             : opened.error == os::OpenError::kNotRegularFile
                                 ? "Not a regular file"
                                 : os::SystemErrorText(opened.system_error);
  std::fprintf(errors, "sablorin: cannot read %s: %s\n", os::PathAsUtf8(path).c_str(),
               reason.c_str());
  return 2;
}

}  // namespace

int PrintEncoding(const std::string& path, std::FILE* out, std::FILE* errors) {
  int handle;
  if (const int status = OpenOrSay(path, errors, handle)) return status;
  const TextEncoding encoding = DetectFileEncoding(handle);
  os::Close(handle);
  std::fprintf(out, "%.*s\n", static_cast<int>(EncodingName(encoding).size()),
               EncodingName(encoding).data());
  return 0;
}

int PrintChapters(const std::string& path, std::FILE* out, std::FILE* errors) {
  int handle;
  if (const int status = OpenOrSay(path, errors, handle)) return status;
  std::vector<Chapter> chapters;
  const bool read = FindChapters(handle, DetectFileEncoding(handle), chapters);
  os::Close(handle);
  if (!read) {
    std::fprintf(errors, "sablorin: cannot read %s: %s\n", os::PathAsUtf8(path).c_str(),
                 std::strerror(EIO));
    return 2;
  }
  // Written a piece at a time: a huge book has hundreds of thousands of lines.
  constexpr size_t kPieceBytes = 64 << 10;
  std::string piece;
  for (const Chapter& chapter : chapters) {
    piece += NumberToText(chapter.offset);
    piece += '\t';
    piece += chapter.title;
    piece += '\n';
    if (piece.size() >= kPieceBytes || &chapter == &chapters.back()) {
      std::fwrite(piece.data(), 1, piece.size(), out);
      piece.clear();
    }
  }
  return 0;
}

}  // namespace sablorin

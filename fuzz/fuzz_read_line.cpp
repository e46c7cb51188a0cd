// Arbitrary book bytes, read with ReadLine between random seeks.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "reader/book_file.h"

namespace {

const std::string& BookPath() {
  static const std::string path = "/tmp/sablorin-fuzz-" + std::to_string(::getpid()) + ".txt";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first 16 bytes steer the reads; the rest is the book.
  const size_t steer_size = size < 16 ? size : 16;
  const std::string book(reinterpret_cast<const char*>(data) + steer_size, size - steer_size);
  std::ofstream(BookPath(), std::ios::binary | std::ios::trunc).write(book.data(), book.size());
  const int32_t file = sablorin::OpenBook(BookPath());
  if (file == 0) std::abort();
  int64_t bound = static_cast<int64_t>(book.size());
  for (size_t i = 0; i < steer_size; ++i) {
    const uint8_t steer = data[i];
    if (steer < 0xC0) {
      const int32_t before = sablorin::GetPosition(file);
      const std::string line = sablorin::ReadLine(file);
      const int32_t after = sablorin::GetPosition(file);
      // A line never moves the position back, and consumes at most itself plus CR LF.
      if (after < before || after - before > static_cast<int64_t>(line.size()) + 2) std::abort();
      if (after > bound) std::abort();
    } else {
      const int32_t origin = 1 + steer % 3;
      const int32_t offset = static_cast<int32_t>(steer & 0x1F) - 8;
      if (sablorin::SeekTo(file, origin, offset)) {
        if (sablorin::GetPosition(file) < 0) std::abort();
        bound = std::max<int64_t>(bound, sablorin::GetPosition(file));
      }
    }
  }
  sablorin::CloseBook(file);
  return 0;
}

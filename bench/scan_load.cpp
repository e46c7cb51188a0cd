// The reader's background chapter scan, run over and over in a process of its own at the
// scan's own low priority: the load a page turn meets while a book is being scanned.
//   scan_load FILE
#include <cstdio>
#include <vector>

#include "reader/chapter_scan.h"
#include "reader/encoding.h"
#include "reader/os_file.h"
#include "reader/os_thread.h"

int main(int argc, char** argv) {
  using namespace sablorin;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  os::LowerThreadPriority();
  const os::OpenResult opened = os::OpenForReading(argv[1]);
  if (opened.handle < 0) return 2;
  const TextEncoding encoding = DetectFileEncoding(opened.handle);
  for (;;) {
    std::vector<HeadingFound> found;
    ScanHeadings(
        opened.handle, encoding, [](int64_t, const auto&) { return true; }, found);
  }
}

// What a page turn's settings write costs, and what the ways to make a small file whole
// again cost beside it: the reader's fsync'd atomic replace (WriteSettings: a temporary
// flushed, then renamed over the file), the same with fdatasync, and a rename that is not
// flushed at all (which a power cut may turn into an empty file: shown for reference only).
// The reader now keeps the write until its page is on the screen; its cost is unchanged.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "reader/settings.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/var/tmp/sablorin-settings-bench-XXXXXX";  // a disk, not memory
    return std::string(mkdtemp(pattern));
  }();
  return folder;
}

constexpr char kContent[] =
    "[suming]\r\n1=/home/reader/books/book.txt\r\n[fanye]\r\n1=1048576\r\n[num]\r\n1=1114112\r\n";

void BM_WriteSettings(benchmark::State& state) {
  sablorin::SetProgramDirectoryForTesting(Folder());
  int64_t page = 0;
  for (auto _ : state) {
    page += 65536;
    sablorin::WriteSettings(
        {{"fanye", "1", std::to_string(page)}, {"num", "1", std::to_string(page + 65536)}});
  }
}
BENCHMARK(BM_WriteSettings)->Unit(benchmark::kMicrosecond);

// A temporary written, flushed as `flush` says, and renamed over the file.
void Replace(benchmark::State& state, int (*flush)(int)) {
  const std::string file = Folder() + "/replaced.ini";
  const std::string temporary = file + ".new";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(write(fd, kContent, sizeof(kContent) - 1));
    if (flush) flush(fd);
    close(fd);
    rename(temporary.c_str(), file.c_str());
  }
}
void BM_ReplaceFsync(benchmark::State& state) { Replace(state, fsync); }
void BM_ReplaceFdatasync(benchmark::State& state) { Replace(state, fdatasync); }
void BM_ReplaceUnflushed(benchmark::State& state) { Replace(state, nullptr); }
BENCHMARK(BM_ReplaceFsync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceFdatasync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceUnflushed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// ReadLine through a 100 MB GBK book, next to raw 512-byte preads of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "book_maker.h"
#include "reader/book_file.h"

namespace {

const std::string& Book() {
  static const std::string path =
      sablorin::bench::MakeGbkBook("/tmp/sablorin-bench-100mb.txt", 100LL << 20);
  return path;
}

void BM_ReadLineWholeBook(benchmark::State& state) {
  int64_t bytes = 0;
  int64_t lines = 0;
  for (auto _ : state) {
    const int32_t file = sablorin::OpenBook(Book());
    for (;;) {
      const int32_t before = sablorin::GetPosition(file);
      benchmark::DoNotOptimize(sablorin::ReadLine(file));
      const int32_t after = sablorin::GetPosition(file);
      if (after == before) break;
      bytes += after - before;
      ++lines;
    }
    sablorin::CloseBook(file);
  }
  state.SetBytesProcessed(bytes);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLineWholeBook)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_RawPread512(benchmark::State& state) {
  int64_t bytes = 0;
  std::array<char, 512> piece;
  for (auto _ : state) {
    const int fd = ::open(Book().c_str(), O_RDONLY);
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(fd, piece.data(), piece.size(), offset);
      if (n <= 0) break;
      offset += n;
      bytes += n;
    }
    ::close(fd);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RawPread512)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();

// Offscreen, in the process: a next-page click, from the click to the page painted into
// memory, on a 1 MB book and near the end of a 2 GB book (sparse, with text at the end):
// the cost must not grow with the book. What the reader sees is window_floors.sh's.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "book_maker.h"
#include "handlers/page_navigation.h"
#include "median.h"
#include "reader/book_file.h"
#include "reader/settings.h"
#include "shell/main_window.h"
#include "shell/text_view.h"
#include "toolkit/toolkit.h"

namespace {

using namespace sablorin;

// Text lines from `offset` on, enough for several pages.
std::string MakeBookAt(const std::string& path, int64_t offset, int64_t text_bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::mt19937 random(11);
  std::string text;
  while (static_cast<int64_t>(text.size()) < text_bytes) text += bench::MakeGbkLine(random);
  if (::pwrite(fd, text.data(), text.size(), offset) != static_cast<ssize_t>(text.size())) {
    std::perror("pwrite");
  }
  ::close(fd);
  return path;
}

struct OpenedBook {
  std::string path;
  int32_t file;
  int32_t page_start;
};

// One next-page click on `book` at its page start, from the click to the page painted.
double ClickMilliseconds(const OpenedBook& book) {
  BookHandle = book.file;
  TheMainWindow()->set_file_name_setting(book.path);
  SeekTo(BookHandle, 1, book.page_start);
  LastPosition = book.page_start;
  QElapsedTimer timer;
  timer.start();
  TheMainWindow()->Raise(按钮3, Event::kClicked);  // the handler, then the page shown
  TheMainWindow()->text_view()->viewport()->repaint();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  InitialiseToolkit();
  char settings_dir[] = "/tmp/sablorin-bench-XXXXXX";
  SetProgramDirectoryForTesting(::mkdtemp(settings_dir));
  CreateMainWindow(ProgramEventBindings());
  QApplication::processEvents();

  const std::string small = MakeBookAt("/tmp/sablorin-bench-1mb.txt", 0, 1 << 20);
  constexpr int64_t kNear2Gb = 2147483647LL - (1 << 20);
  const std::string large = MakeBookAt("/tmp/sablorin-bench-2gb.txt", kNear2Gb, 512 << 10);

  // Clicks on the two books take turns, so that the disk's moods touch both alike.
  const OpenedBook books[] = {{small, OpenBook(small), 0},
                              {large, OpenBook(large), static_cast<int32_t>(kNear2Gb)}};
  std::vector<double> times[2];
  for (int i = 0; i < 61; ++i) {
    for (int b = 0; b < 2; ++b) times[b].push_back(ClickMilliseconds(books[b]));
  }
  const double small_ms = bench::Median(times[0]);
  const double large_ms = bench::Median(times[1]);
  std::printf("next page, 1 MB book at offset 0:          %.2f ms (median of 61)\n", small_ms);
  std::printf("next page, 2 GB book at offset %lld: %.2f ms\n", static_cast<long long>(kNear2Gb),
              large_ms);
  std::printf("difference: %+.1f%% (target within 10%%, each under 30 ms)\n",
              100.0 * (large_ms - small_ms) / small_ms);
  ::unlink(large.c_str());
  return 0;
}

// Opening a book from the bookshelf and resuming it, against a next-page click, with 10
// and with 5,000 books on the shelf: the open must cost what a page turn costs, however
// many books the reader has. Each is timed from the handler's call to the page painted,
// the three interleaved. Run under Xvfb to paint on a real X server:
//   xvfb-run -a build/bench/bench/shelf_open_handler_bench
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "book_maker.h"
#include "handlers/page_navigation.h"
#include "median.h"
#include "reader/places.h"
#include "reader/settings.h"
#include "shell/main_window.h"
#include "shell/text_view.h"

namespace {

using namespace sablorin;

constexpr int kRuns = 41;

// A settings folder whose shelf holds `count` books besides the two that take turns.
std::string ShelfOf(int count, const std::string& book_a, const std::string& book_b) {
  char pattern[] = "/tmp/sablorin-shelf-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  SetProgramDirectoryForTesting(folder);
  UpdatePlaces([&](PlaceList& list) {
    for (int i = 0; i < count; ++i) {
      list.Remember({"/books/" + std::to_string(i) + ".txt",
                     IdentityOf(std::string(2000, 'x') + std::to_string(i)), 1000000, "4200", "0",
                     1700000000 + i, "", ""});
    }
  });
  for (const std::string& book : {book_a, book_b}) {
    OpenChosenBook(book);
    NextPageClicked();
  }
  return folder;
}

// From the handler's call to the page painted; then the event loop turns, as it does
// before the reader's next action, and runs what was kept for it (the stored places).
double Painted(const std::function<void()>& action) {
  QElapsedTimer timer;
  timer.start();
  action();
  TheMainWindow()->text_view()->FlushAppends();
  TheMainWindow()->text_view()->viewport()->repaint();
  const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  QApplication::processEvents();
  return milliseconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  InitialiseToolkit();
  CreateMainWindow(ProgramEventBindings());
  QApplication::processEvents();
  const std::string book_a = bench::MakeGbkBook("/tmp/sablorin-shelf-a.txt", 8 << 20);
  const std::string book_b = bench::MakeGbkBook("/tmp/sablorin-shelf-b.txt", 9 << 20);
  // Different books: the second starts with other text.
  const std::string folders[] = {ShelfOf(10, book_a, book_b), ShelfOf(5000, book_a, book_b)};

  std::vector<double> turn, small_shelf, large_shelf;
  int which = 0;
  for (int run = 0; run < kRuns; ++run) {
    SetProgramDirectoryForTesting(folders[0]);
    turn.push_back(Painted([] { NextPageClicked(); }));
    which ^= 1;
    small_shelf.push_back(Painted([&] { OpenChosenBook(which ? book_a : book_b); }));
    SetProgramDirectoryForTesting(folders[1]);
    large_shelf.push_back(Painted([&] { OpenChosenBook(which ? book_a : book_b); }));
  }
  const double t = bench::Median(turn);
  const double s = bench::Median(small_shelf);
  const double l = bench::Median(large_shelf);
  std::printf("page turn (next page):            %.2f ms (median of %d)\n", t, kRuns);
  std::printf("open from a shelf of 10 books:    %.2f ms  %.2fx the page turn\n", s, s / t);
  std::printf("open from a shelf of 5,000 books: %.2f ms  %.2fx the page turn (target 1.2x)\n", l,
              l / t);
  for (const std::string& folder : folders) std::filesystem::remove_all(folder);
  return 0;
}

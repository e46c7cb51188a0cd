// One page (600 GBK lines of 100-200 bytes, each with CR LF) appended into the text view,
// from a cleared view to the view painted, against the floor: the same text put into the
// same view in one insertion.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "book_maker.h"
#include "median.h"
#include "shell/main_window.h"
#include "shell/shown_text.h"
#include "shell/text_view.h"
#include "toolkit/toolkit.h"

namespace {

using namespace sablorin;

std::vector<std::string> MakePage() {
  std::mt19937 random(7);
  std::vector<std::string> lines;
  while (lines.size() < 600) {
    std::string line = sablorin::bench::MakeGbkLine(random);
    line.resize(line.size() - 2);  // the loader adds CR LF itself
    if (line.size() >= 100) lines.push_back(line + "\r\n");
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  sablorin::InitialiseToolkit();
  sablorin::CreateMainWindow({});
  sablorin::TextView* view = TheMainWindow()->text_view();
  QApplication::processEvents();
  const std::vector<std::string> page = MakePage();
  constexpr int kRuns = 41;

  // What a page load does: 600 appends, shown when the handler returns, then painted.
  const double appends = bench::MedianMilliseconds(kRuns, [&] {
    sablorin::ClearEditText(sablorin::编辑框1);
    for (const std::string& line : page) sablorin::AppendEditText(sablorin::编辑框1, line);
    view->FlushAppends();
    view->viewport()->repaint();
  });

  std::string whole;
  for (const std::string& line : page) whole += line;
  const double floor = bench::MedianMilliseconds(kRuns, [&] {
    view->clear();
    QTextCursor cursor(view->document());
    cursor.insertText(sablorin::DecodeGbk(whole));
    view->viewport()->repaint();
  });

  // For comparison: each line inserted on its own with the caret scrolled into view.
  const double one_by_one = bench::MedianMilliseconds(kRuns, [&] {
    view->clear();
    for (const std::string& line : page) {
      QTextCursor caret = view->textCursor();
      caret.movePosition(QTextCursor::End);
      view->setTextCursor(caret);
      view->ensureCursorVisible();
      caret.insertText(sablorin::DecodeGbk(line));
    }
    view->viewport()->repaint();
  });

  std::printf("page of 600 appends, shown and painted: %.2f ms (median of %d)\n", appends, kRuns);
  std::printf("floor, one insertion of the same text:  %.2f ms\n", floor);
  std::printf("ratio to the floor:                     %.2fx (target 2x)\n", appends / floor);
  std::printf("600 separate insertions with scrolling: %.2f ms\n", one_by_one);
  return 0;
}

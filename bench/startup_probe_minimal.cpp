// The floor for start-up: a Qt program that shows one empty window of the reader's size.
#include <QApplication>
#include <QWidget>

#include "quit_when_exposed.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  sablorin::bench::QuitWhenExposed filter;
  application.installEventFilter(&filter);
  QWidget window;
  window.resize(877, 654);
  window.show();
  return QApplication::exec();
}

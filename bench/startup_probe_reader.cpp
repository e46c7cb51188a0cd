// The reader's own start-up, run exactly as the program runs it, ending as soon as its main
// window is first exposed.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include "app/start_up.h"
#include "quit_when_exposed.h"

namespace {

// Runs as the application object is made, before the program builds its window.
void WatchForTheFirstExposure() {
  static sablorin::bench::QuitWhenExposed filter;
  qApp->installEventFilter(&filter);
}

}  // namespace

int main(int argc, char** argv) {
  qAddPreRoutine(WatchForTheFirstExposure);
  return sablorin::RunProgram(argc, argv);
}

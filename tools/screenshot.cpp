// Saves a picture of the reader's main window, as the program shows it, to a PNG file.
// Run it under an X server (scripts/screenshot.sh starts Xvfb):
//   screenshot OUT.png                 the window at its design size
//   screenshot --maximised OUT.png     maximised, with a page of text in other colours
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/start_up.h"
#include "reader/settings.h"
#include "shell/main_window.h"
#include "shell/slider.h"
#include "toolkit/toolkit.h"

namespace {

void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Moves a slider the way the keyboard does, so the program's own handlers run.
void PressKeys(QWidget* widget, Qt::Key key, int times) {
  widget->setFocus();
  for (int i = 0; i < times; ++i) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool maximised = argc == 3 && std::strcmp(argv[1], "--maximised") == 0;
  if (argc != 2 && !maximised) {
    std::fprintf(stderr, "usage: %s [--maximised] OUT.png\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[argc - 1]);
  int toolkit_argc = 1;
  QApplication application(toolkit_argc, argv);
  sablorin::InitialiseToolkit();
  sablorin::SetProgramDirectoryForTesting("/nonexistent");  // read no one's settings
  sablorin::CreateMainWindow(sablorin::ProgramEventBindings());
  sablorin::MainWindow* window = sablorin::TheMainWindow();
  Wait(300);
  if (maximised) {
    window->showMaximized();
    Wait(300);
    // Without a window manager nothing answers the request: take the screen as one would.
    if (!window->isMaximized() || window->width() < window->screen()->availableSize().width()) {
      window->setGeometry(window->screen()->availableGeometry());
    }
    for (int i = 1; i <= 40; ++i) {
      sablorin::AppendEditText(sablorin::编辑框1,
                               "\xB5\xDA" + std::to_string(i) +
                                   "\xD5\xC2\xA1\xA1\xD4\xC2\xB9\xE2\xC8\xE7\xCB\xAE\xA3\xAC"
                                   "\xB7\xE7\xB4\xD3\xBA\xD3\xC9\xCF\xC0\xB4\xA1\xA3\r\n");
    }
    PressKeys(window->slider(sablorin::滑块条1), Qt::Key_Right, 15);  // white text
    PressKeys(window->slider(sablorin::滑块条3), Qt::Key_Right, 4);   // on entry 28
    for (int tick = 0; tick < 13; ++tick)
      sablorin::TheMainWindow()->Raise(sablorin::时钟1, sablorin::Event::kTick);
    Wait(300);
  }
  const QRect frame = window->frameGeometry();
  const QPixmap shot =
      window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (!shot.save(out)) {
    std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
    return 1;
  }
  std::printf("saved %dx%d to %s\n", shot.width(), shot.height(), argv[argc - 1]);
  return 0;
}

// The reader's own start-up path, ending as soon as its main window is first exposed.
#include <QApplication>
#include <QWindow>

#include "quit_when_exposed.h"
#include "reader/os_file.h"
#include "reader/settings.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "shell/toolkit.h"

int main(int argc, char** argv) {
  int toolkit_argc = 1;
  QApplication application(toolkit_argc, argv);
  (void)argc;
  sablorin::InitialiseToolkit();
  sablorin::os::ChangeDirectory(sablorin::ProgramDirectory());
  sablorin::CreateMainWindow(sablorin::ProgramEventBindings());
  sablorin::bench::QuitWhenExposed filter;
  sablorin::TheMainWindow()->windowHandle()->installEventFilter(&filter);
  return QApplication::exec();
}

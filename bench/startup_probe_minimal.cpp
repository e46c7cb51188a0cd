// The floor for start-up: a Qt program that shows one empty window of the reader's size.
#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

class QuitWhenExposed : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Expose) QCoreApplication::exit(0);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(877, 654);
  window.show();
  QuitWhenExposed filter;
  window.windowHandle()->installEventFilter(&filter);
  return QApplication::exec();
}

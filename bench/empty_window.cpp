// The floor for start-up to the first pixels: a Qt program that shows one empty window of
// the reader's size and stays, as the reader does.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(877, 654);
  window.setWindowTitle("floor");
  window.show();
  return QApplication::exec();
}

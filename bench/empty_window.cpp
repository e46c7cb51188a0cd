// The floor for start-up to the first pixels: a Qt program that shows one empty window of
// the reader's size and stays, as the reader does. With --text it also shows one line of
// Chinese in the reader's face: what any window with Chinese text pays for its fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(877, 654);
  window.setWindowTitle("floor");
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    QFont::insertSubstitutions(QString::fromUtf8("宋体"), {"SimSun", "Noto Serif CJK SC"});
    auto* label = new QLabel(QString::fromUtf8("选择TXT书 下一页 上一页"), &window);
    label->setFont(QFont(QString::fromUtf8("宋体"), 9));
    label->move(20, 20);
  }
  window.show();
  return QApplication::exec();
}

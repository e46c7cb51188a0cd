// The floor for a page turn: a small Qt program with a text view of the reader's size that,
// at each key or click, reads the next 64 KiB of a GBK book, inserts its first 600 lines at
// once and paints. Ctrl+O first asks for the book in a small dialog: the floor for a first
// page after Return there. Usage: page_floor BOOK
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

class FloorView : public QPlainTextEdit {
 public:
  explicit FloorView(const QString& path) : book_(path) {
    book_.open(QIODevice::ReadOnly);
    setReadOnly(false);
    resize(874, 557);
    setFont(QFont("Noto Serif CJK SC"));
    ShowNextPage();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_O && event->modifiers() == Qt::ControlModifier) {
      QDialog dialog(this);
      auto* name = new QLineEdit(book_.fileName(), &dialog);
      connect(name, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
      (new QVBoxLayout(&dialog))->addWidget(name);
      if (dialog.exec() != QDialog::Accepted) return;
    }
    ShowNextPage();
  }
  // A click turns the page when the button is let go, as a push button's click does.
  void mouseReleaseEvent(QMouseEvent*) override { ShowNextPage(); }

 private:
  void ShowNextPage() {
    book_.seek(offset_);
    const QByteArray bytes = book_.read(64 * 1024);
    qsizetype end = 0;
    for (int line = 0; line < 600 && end >= 0; ++line) end = bytes.indexOf('\n', end) + 1;
    if (end <= 0) end = bytes.size();
    offset_ += end;
    setPlainText(decoder_.decode(bytes.left(end)));
  }

  QFile book_;
  qint64 offset_ = 0;
  QStringDecoder decoder_{"GBK"};
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  FloorView view(QString::fromLocal8Bit(argv[1]));
  view.setWindowTitle("floor");
  view.show();
  return QApplication::exec();
}

#include "shell/text_view.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include "shell/qt_colour.h"

namespace sablorin {

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setTabChangesFocus(true);
  setReadOnly(false);
}

void TextView::Append(std::string text) {
  if (pending_.empty()) {
    // Appends made outside a handler still show once control returns to the event loop.
    QTimer::singleShot(0, this, [this] { FlushAppends(); });
  }
  pending_.push_back(std::move(text));
}

void TextView::FlushAppends() {
  if (pending_.empty()) return;
  size_t total = 0;
  for (const std::string& text : pending_) total += text.size();
  QString joined;
  joined.reserve(static_cast<qsizetype>(total));
  for (const std::string& text : pending_) joined += decoder_.Decode(text);
  pending_.clear();

  QTextDocument* doc = document();
  // The program's insertions are not the user's to undo.
  doc->setUndoRedoEnabled(false);
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  end.insertText(joined);
  doc->setUndoRedoEnabled(true);

  QTextCursor caret = textCursor();
  caret.movePosition(QTextCursor::End);
  setTextCursor(caret);
  ensureCursorVisible();
}

void TextView::Clear() {
  pending_.clear();
  decoder_.Reset();
  clear();
}

void TextView::ShowStart() {
  FlushAppends();
  QTextCursor caret = textCursor();
  caret.movePosition(QTextCursor::Start);
  setTextCursor(caret);
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TextView::SetTextColour(Colour colour) {
  text_colour_ = colour;
  ApplyColours();
}

void TextView::SetBackColour(Colour colour) {
  back_colour_ = colour;
  ApplyColours();
}

void TextView::ApplyColours() {
  QPalette p = palette();
  const QColor text = ToQColor(text_colour_);
  const QColor back = ToQColor(back_colour_);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Base, back);
  }
  // The selection is hidden while the view does not have the focus.
  p.setColor(QPalette::Inactive, QPalette::Highlight, back);
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
  setPalette(p);
  viewport()->update();
  update();
}

void TextView::keyPressEvent(QKeyEvent* event) {
  const bool page_key = event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp;
  if (!turn_ || !page_key || event->modifiers() != Qt::NoModifier) {
    return QPlainTextEdit::keyPressEvent(event);
  }
  // A page key that moves neither the view nor the caret stands at the page's edge: it
  // goes on to the next page (PageDown) or back (PageUp).
  const int scrolled = verticalScrollBar()->value();
  const int caret = textCursor().position();
  QPlainTextEdit::keyPressEvent(event);
  if (verticalScrollBar()->value() == scrolled && textCursor().position() == caret) {
    turn_(event->key() == Qt::Key_PageDown ? Turn::kNext : Turn::kPrevious);
  }
}

void TextView::mousePressEvent(QMouseEvent* event) {
  if (turn_ && event->button() == Qt::ForwardButton) return turn_(Turn::kNext);
  if (turn_ && event->button() == Qt::BackButton) return turn_(Turn::kPrevious);
  QPlainTextEdit::mousePressEvent(event);
}

// A dropped file is a book to open, not text to insert.
void TextView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) return event->acceptProposedAction();
  QPlainTextEdit::dragEnterEvent(event);
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) return event->acceptProposedAction();
  QPlainTextEdit::dragMoveEvent(event);
}

void TextView::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return QPlainTextEdit::dropEvent(event);
  event->acceptProposedAction();
  const std::string path = DroppedFilePath(event->mimeData());
  if (dropped_ && !path.empty()) dropped_(path);
}

std::string DroppedFilePath(const QMimeData* data) {
  // The URI list keeps a path's bytes percent-encoded; QUrl would decode them as UTF-8.
  const QByteArray list = data->data(QStringLiteral("text/uri-list"));
  QByteArray first = list.split('\n').value(0).trimmed();
  if (first.isEmpty() && !data->urls().isEmpty()) {
    return data->urls().first().toLocalFile().toLocal8Bit().toStdString();
  }
  static const QByteArray kScheme = "file://";
  if (!first.startsWith(kScheme)) return "";
  first.remove(0, kScheme.size());
  if (!first.startsWith('/')) {  // file://host/path: only this host's files can be opened
    const qsizetype slash = first.indexOf('/');
    if (slash < 0 || first.left(slash) != "localhost") return "";
    first.remove(0, slash);
  }
  return QByteArray::fromPercentEncoding(first).toStdString();
}

}  // namespace sablorin

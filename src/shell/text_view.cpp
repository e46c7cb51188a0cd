#include "shell/text_view.h"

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

}  // namespace sablorin

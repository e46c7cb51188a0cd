#include "shell/title_label.h"

#include <QPainter>

#include "shell/qt_colour.h"
#include "toolkit/window_design.h"

namespace sablorin {

TitleLabel::TitleLabel(const QString& text, Colour colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

void TitleLabel::SetColour(Colour colour) {
  colour_ = colour;
  update();  // the parent repaints what lies beneath first, then this label
}

void TitleLabel::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  painter.setFont(font());
  constexpr int flags = Qt::AlignCenter | Qt::TextSingleLine;
  painter.setPen(ToQColor(kTitleShadowColour));
  painter.drawText(rect().translated(kTitleShadowOffset, kTitleShadowOffset), flags, text_);
  painter.setPen(ToQColor(colour_));
  painter.drawText(rect(), flags, text_);
}

}  // namespace sablorin

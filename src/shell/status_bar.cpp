/*
 * Paints a fixed row of status panels whose widths and borders come from kStatusPanels, each
 * holding one line of text, with a size grip in the bottom-right corner. Texts start as the
 * designed panel texts decoded from GBK. SetPanelText replaces them one panel at a time and
 * repaints only that panel.
 */
#include "shell/status_bar.h"

#include <qdrawutil.h>

#include <QPainter>

#include "shell/shown_text.h"

namespace sablorin {
namespace {
constexpr int kTextPadding = 3;
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  for (size_t i = 0; i < kStatusPanels.size(); ++i) texts_[i] = DecodeGbk(kStatusPanels[i].text);
}

void StatusBar::SetPanelText(int panel, const QString& text) {
  texts_[panel] = text;
  update(PanelRect(panel));
}

// One text line plus 8 pixels of margin.
int StatusBar::PreferredHeight() const { return fontMetrics().height() + 8; }

QRect StatusBar::PanelRect(int panel) const {
  int left = 0;
  // A panel's left edge is the sum of the widths before it: panel 2 starts at 300 + 44 = 344.
  // Every panel starts 2 pixels down.
  for (int i = 0; i < panel; ++i) left += kStatusPanels[i].width;
  return QRect(left, 2, kStatusPanels[panel].width, height() - 2);
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < static_cast<int>(kStatusPanels.size()); ++i) {
    // Trimming 2 pixels on the right leaves a gap between panels; the text is clipped inside the
    // border and kept 3 pixels from each side.
    const QRect box = PanelRect(i).adjusted(0, 0, -2, 0);
    if (kStatusPanels[i].border == PanelBorder::kSunken) {
      qDrawShadePanel(&painter, box, palette(), /*sunken=*/true, 1);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(box.adjusted(1, 1, -1, -1));
    painter.drawText(box.adjusted(kTextPadding, 0, -kTextPadding, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[i]);
    painter.setClipping(false);
  }
}

void StatusBar::resizeEvent(QResizeEvent*) {
  const QSize grip = grip_->sizeHint();
  // On each resize the grip is kept at its preferred size in the bottom-right corner.
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
}

}  // namespace sablorin

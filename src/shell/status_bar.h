#pragma once

#include <QSizeGrip>
#include <QString>
#include <QWidget>
#include <array>

#include "toolkit/window_design.h"

namespace sablorin {

// The status bar: six panels of fixed widths from the left edge, then a size grip.
class StatusBar : public QWidget {
 public:
  explicit StatusBar(QWidget* parent);

  void SetPanelText(int panel, const QString& text);
  const QString& PanelText(int panel) const { return texts_[panel]; }
  /** The height the bar takes for its font. */
  int PreferredHeight() const;
  /** Where the panel lies within the bar. */
  QRect PanelRect(int panel) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<QString, kStatusPanels.size()> texts_;
  QSizeGrip* grip_;
};

}  // namespace sablorin

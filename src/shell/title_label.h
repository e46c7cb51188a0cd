#pragma once

#include <QWidget>

#include "toolkit/controls.h"

namespace sablorin {

// A label that paints no background: a black copy of its text 2 pixels right and down,
// then the text in its colour, so it reads over anything beneath it.
class TitleLabel : public QWidget {
 public:
  TitleLabel(const QString& text, Colour colour, QWidget* parent);

  void SetColour(Colour colour);
  Colour colour() const { return colour_; }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Colour colour_;
};

}  // namespace sablorin

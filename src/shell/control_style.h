#pragma once

#include <QProxyStyle>

#include "toolkit/window_design.h"

namespace sablorin {

// The program's style for every widget of the application, those created later included
// (the file dialog's). It keeps the base look until a flat style 1, 2 or 3 is chosen; then
// push buttons, group boxes, edit, combo and spin boxes, check and radio buttons are drawn
// flat in that style's accents. Sliders, labels and the status bar keep their look.
class ControlStyle : public QProxyStyle {
 public:
  ControlStyle();

  /** 1, 2 or 3 draws flat; anything else gives the controls their own drawing back. */
  void SetFlatStyle(int style);
  int flat_style() const { return flat_style_; }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;

 private:
  bool flat() const { return IsFlatStyle(flat_style_); }
  void DrawFlatButton(const QStyleOption* option, QPainter* painter) const;
  void DrawFlatFrame(const QRect& rect, const QStyleOption* option, QPainter* painter,
                     Colour accent) const;

  int flat_style_ = 0;
};

}  // namespace sablorin

#include "shell/control_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>

#include "shell/qt_colour.h"
#include "shell/text_view.h"

namespace sablorin {
namespace {

QColor Darker(QColor colour, Colour by) {
  return QColor(std::max(0, colour.red() - Red(by)), std::max(0, colour.green() - Green(by)),
                std::max(0, colour.blue() - Blue(by)));
}

bool IsEditView(const QWidget* widget) {
  return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

}  // namespace

ControlStyle::ControlStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

void ControlStyle::SetFlatStyle(int style) { flat_style_ = style; }

int ControlStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* data) const {
  switch (hint) {
    case SH_Slider_AbsoluteSetButtons:
      return Qt::NoButton;  // a click beside the thumb is a page step, never a jump
    case SH_Slider_PageSetButtons:
      return Qt::LeftButton;
    case SH_Slider_StopMouseOverSlider:
      return 0;  // the slider stops its page steps itself, so that each one is reported
    default:
      return QProxyStyle::styleHint(hint, option, widget, data);
  }
}

void ControlStyle::DrawFlatFrame(const QRect& rect, const QStyleOption* option, QPainter* painter,
                                 Colour accent) const {
  const bool enabled = option->state & State_Enabled;
  const QColor frame = enabled
                           ? ToQColor(accent)
                           : Darker(option->palette.color(QPalette::Button), kDisabledDarkening);
  painter->save();
  painter->setPen(frame);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

void ControlStyle::DrawFlatButton(const QStyleOption* option, QPainter* painter) const {
  const bool enabled = option->state & State_Enabled;
  const bool down = option->state & (State_Sunken | State_On);
  const bool hover = enabled && (option->state & State_MouseOver);
  const QColor face = option->palette.color(QPalette::Button);
  QLinearGradient gradient(option->rect.topLeft(), option->rect.bottomLeft());
  gradient.setColorAt(0, down ? face.darker(110) : (hover ? face.lighter(108) : face.lighter(104)));
  gradient.setColorAt(1, down ? face.darker(104) : face.darker(108));
  const QColor outline =
      enabled ? ToQColor(AccentsOf(flat_style_).button_outline) : Darker(face, kDisabledDarkening);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  QPainterPath path;
  path.addRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter->fillPath(path, gradient);
  painter->setPen(outline);
  painter->drawPath(path);
  painter->restore();
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  if (flat()) {
    const AccentColours& accents = AccentsOf(flat_style_);
    switch (element) {
      case PE_PanelButtonCommand:
        DrawFlatButton(option, painter);
        return;
      case PE_FrameGroupBox:
        DrawFlatFrame(option->rect, option, painter, accents.group_frame);
        return;
      case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
        if (frame && frame->lineWidth > 0) {
          DrawFlatFrame(option->rect, option, painter, accents.edit_frame);
        }
        return;
      }
      case PE_FrameLineEdit:
        DrawFlatFrame(option->rect, option, painter, accents.edit_frame);
        return;
      case PE_IndicatorCheckBox:
      case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(ToQColor(accents.button_outline));
        painter->setBrush(option->palette.brush(QPalette::Base));
        if (element == PE_IndicatorRadioButton) {
          painter->drawEllipse(box);
        } else {
          painter->drawRect(box);
        }
        if (option->state & (State_On | State_NoChange)) {
          painter->setBrush(ToQColor(accents.button_outline));
          const QRectF mark = box.adjusted(3, 3, -3, -3);
          if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(mark);
          } else {
            painter->drawRect(mark);
          }
        }
        painter->restore();
        return;
      }
      default:
        break;
    }
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  if (flat()) {
    if (element == CE_PushButtonBevel) {
      DrawFlatButton(option, painter);
      if (option->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        focus.rect = option->rect.adjusted(3, 3, -3, -3);
        QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
      }
      return;
    }
    if (element == CE_ShapedFrame && IsEditView(widget)) {
      DrawFlatFrame(option->rect, option, painter, AccentsOf(flat_style_).edit_frame);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  if (flat() && (control == CC_ComboBox || control == CC_SpinBox)) {
    const AccentColours& accents = AccentsOf(flat_style_);
    painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
    DrawFlatFrame(option->rect, option, painter, accents.edit_frame);
    QStyleOption arrow = *option;
    if (control == CC_ComboBox) {
      arrow.rect = subControlRect(control, option, SC_ComboBoxArrow, widget);
      QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    } else {
      arrow.rect = subControlRect(control, option, SC_SpinBoxUp, widget);
      QProxyStyle::drawPrimitive(PE_IndicatorArrowUp, &arrow, painter, widget);
      arrow.rect = subControlRect(control, option, SC_SpinBoxDown, widget);
      QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
    return;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace sablorin

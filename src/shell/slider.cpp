#include "shell/slider.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

#include "toolkit/window_design.h"

namespace sablorin {

Slider::Slider(int minimum, int maximum, int position, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), stored_position_(position) {
  setRange(minimum, maximum);
  setValue(position);
  setPageStep(kSliderPageStep);
  setSingleStep(kSliderLineStep);
  setTickPosition(QSlider::NoTicks);
  setFocusPolicy(Qt::StrongFocus);
  // actionTriggered comes after the slider took its new position and before the value
  // follows it, for keys, page steps and every position of a drag alike.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderNoAction) return;
    Report(sliderPosition());
    // Held on the track, the thumb steps a page at a time until it lies under the mouse.
    if ((action == SliderPageStepAdd || action == SliderPageStepSub) && ReachedPress(action)) {
      setRepeatAction(SliderNoAction);
    }
  });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] { Report(sliderPosition()); });
}

void Slider::mousePressEvent(QMouseEvent* event) {
  press_x_ = event->position().toPoint().x();
  QSlider::mousePressEvent(event);
}

bool Slider::ReachedPress(int action) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  if (action == SliderPageStepAdd) return handle.right() >= press_x_;
  return handle.left() <= press_x_;
}

void Slider::Report(int position) {
  stored_position_ = position;
  if (handler_) handler_();
}

}  // namespace sablorin

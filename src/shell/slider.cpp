#include "shell/slider.h"

#include "shell/main_window_definition.h"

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
    if (action != QAbstractSlider::SliderNoAction) Report(sliderPosition());
  });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] { Report(sliderPosition()); });
}

void Slider::Report(int position) {
  stored_position_ = position;
  if (handler_) handler_();
}

}  // namespace sablorin

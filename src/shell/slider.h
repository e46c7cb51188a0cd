#pragma once

#include <QSlider>
#include <functional>

namespace sablorin {

// A slider that reports each move the user makes: every line step, page step, Home, End
// and drag position, and the final position once more at release. Positions set by the
// program are not reported.
class Slider : public QSlider {
 public:
  Slider(int minimum, int maximum, int position, QWidget* parent);

  /** The position last reported by the user, or set by the program. */
  int stored_position() const { return stored_position_; }
  /** Moves the thumb without a report. */
  void SetPosition(int position) {
    stored_position_ = position;
    setValue(position);
  }
  void OnPositionChanged(std::function<void()> handler) { handler_ = std::move(handler); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Report(int position);
  /** Whether the thumb, stepping by `action`, has come to the place the mouse pressed. */
  bool ReachedPress(int action) const;

  int stored_position_;
  int press_x_ = 0;  // where the mouse last pressed the track
  std::function<void()> handler_;
};

}  // namespace sablorin

#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace corvane::ui {

// A value between a minimum and a maximum (0...1 by default). setValue clamps and sends
// nothing; a user's change (simulateUserValue) clamps and sends valueChanged.
class Slider : public Control {
 public:
  static std::shared_ptr<Slider> make(Rect frame = {});

  double value() const { return value_; }
  void setValue(double value);
  double minimumValue() const { return min_; }
  double maximumValue() const { return max_; }
  // Sets both limits (swapped when given the wrong way round) and re-clamps the value.
  void setRange(double minimum, double maximum);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }
  std::optional<Color> minimumTrackTintColor;
  std::optional<Color> maximumTrackTintColor;

  void simulateUserValue(double value);

  // A 3-point track, filled up to the value, and a square thumb.
  void draw(Painter& painter) override;

 protected:
  explicit Slider(Rect frame) : Control(frame) {}

 private:
  double value_ = 0;
  double min_ = 0;
  double max_ = 1;
  bool continuous_ = true;
};

}  // namespace corvane::ui

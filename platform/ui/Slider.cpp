#include "platform/ui/Slider.h"

#include <algorithm>

namespace corvane::ui {

std::shared_ptr<Slider> Slider::make(Rect frame) {
  return std::shared_ptr<Slider>(new Slider(frame));
}

void Slider::setValue(double value) {
  value_ = std::clamp(value, min_, max_);
  setNeedsDisplay();
}

void Slider::setRange(double minimum, double maximum) {
  min_ = std::min(minimum, maximum);
  max_ = std::max(minimum, maximum);
  setValue(value_);
}

void Slider::simulateUserValue(double value) {
  if (!isEnabled()) return;
  setValue(value);
  sendActions(ControlEvent::valueChanged);
}

}  // namespace corvane::ui

/*
 * Keeps a value clamped to a range and draws a track split at the value's fraction of that range,
 * with a square thumb on the split.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<Slider> Slider::make(Rect frame) {
  return std::shared_ptr<Slider>(new Slider(frame));
}

void Slider::setValue(double value) {
  // With an equal minimum and maximum the value becomes that limit.
  value_ = std::clamp(value, min_, max_);
  setNeedsDisplay();
}

void Slider::setRange(double minimum, double maximum) {
  min_ = std::min(minimum, maximum);
  max_ = std::max(minimum, maximum);
  // Narrowing the range can move the current value, so it is clamped again.
  setValue(value_);
}

void Slider::simulateUserValue(double value) {
  // A disabled slider ignores the user; setValue still works.
  if (!isEnabled()) return;
  setValue(value);
  sendActions(ControlEvent::valueChanged);
}

void Slider::draw(Painter& painter) {
  const Rect r = bounds();
  const double span = max_ - min_;
  // A range with no span draws at the start rather than dividing by zero.
  const double fraction = span > 0 ? (value_ - min_) / span : 0;
  // The thumb is as high as the view, up to 16 points.
  const double thumb = std::min(r.height(), 16.0);
  const double trackY = std::round(r.midY() - 1.5);
  // The thumb's centre travels from x + thumb / 2 to maxX - thumb / 2. Example: width 200, thumb
  // 16, fraction 0.5 gives split = 8 + 184 * 0.5 = 100.
  const double split = r.x() + thumb / 2 + (r.width() - thumb) * fraction;
  painter.fillRect(Rect::make(r.x(), trackY, split - r.x(), 3),
                   minimumTrackTintColor.value_or(Color::white()));
  painter.fillRect(Rect::make(split, trackY, r.maxX() - split, 3),
                   maximumTrackTintColor.value_or(Color::white(1, 0.3)));
  painter.fillRect(
      Rect::make(std::round(split - thumb / 2), std::round(r.midY() - thumb / 2), thumb, thumb),
      Color::white());
}

}  // namespace corvane::ui

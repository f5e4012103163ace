#include "platform/ui/Switch.h"

namespace corvane::ui {

std::shared_ptr<Switch> Switch::make(Rect frame) {
  if (frame.isEmpty()) frame.size = {51, 31};
  return std::shared_ptr<Switch>(new Switch(frame));
}

void Switch::setOn(bool on, bool) {
  if (on == on_) return;
  on_ = on;
  setNeedsDisplay();
}

void Switch::touchEnded(Point point, bool inside) {
  const bool flips = isTracking() && inside;
  auto self = weak_from_this().lock();
  if (flips) setOn(!on_);
  if (flips) sendActions(ControlEvent::valueChanged);
  Control::touchEnded(point, inside);
}

}  // namespace corvane::ui

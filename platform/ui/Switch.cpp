/*
 * An on/off control that flips when a tap ends inside, tells its targets, and draws itself as a
 * rounded track with a square knob.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<Switch> Switch::make(Rect frame) {
  // An empty frame gets the default size of 51 by 31 points.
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
  // Held for the rest of the method, so the switch outlives any target that drops its last other
  // reference during sendActions.
  auto self = weak_from_this().lock();
  if (flips) setOn(!on_);
  if (flips) sendActions(ControlEvent::valueChanged);
  Control::touchEnded(point, inside);
}

void Switch::draw(Painter& painter) {
  const Rect r = bounds();
  painter.fillRect(r, on_ ? onTintColor.value_or(Color::rgba8(76, 217, 100)) : Color::white(1, 0.3),
                   r.height() / 2);
  const double knob = r.height() - 4;
  painter.fillRect(Rect::make(on_ ? r.maxX() - knob - 2 : r.x() + 2, r.y() + 2, knob, knob),
                   Color::white());
}

}  // namespace corvane::ui

/*
 * A spinner of eight dots on a circle, hidden when made and shown by startAnimating(). draw()
 * takes the dots' positions from the bounds and their fading from the painter's clock, so each
 * redraw while animating moves the lead dot. When stopped, the pattern freezes with dot 0 in
 * front.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::make(Rect frame,
                                                                   ActivityIndicatorStyle style) {
  if (frame.isEmpty()) {
    // An empty frame gets a default square: 37 by 37 for the large style, 20 by 20 otherwise.
    const double side = style == ActivityIndicatorStyle::large ? 37 : 20;
    frame.size = {side, side};
  }
  return std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(frame, style));
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style)
    : View(frame), style_(style) {
  setHidden(true);  // stopped, and hidden when stopped
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // Visibility changes only while stopped; a running spinner stays visible.
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::setColor(std::optional<Color> color) {
  color_ = color;
  setNeedsDisplay();
}

void ActivityIndicatorView::draw(Painter& painter) {
  const Rect r = bounds();
  const Color color = color_.value_or(Color::gray());
  const double radius = std::min(r.width(), r.height()) / 2;
  // At 20 points the radius is 10 and the dot round(3.2) = 3; at 37 points the radius is 18.5 and
  // the dot round(5.92) = 6. The dot is never smaller than 1.
  const double dot = std::max(std::round(radius * 0.32), 1.0);
  const int lead =
      animating_ ? static_cast<int>(std::fmod(std::floor(painter.time() * 12), 8.0)) : 0;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4;
    const double x = r.midX() + std::cos(angle) * (radius - dot / 2) - dot / 2;
    const double y = r.midY() + std::sin(angle) * (radius - dot / 2) - dot / 2;
    // Adding 8 before the second modulo keeps the age from going negative. With lead 0, dot 1 gets
    // age 7 and alpha 1 − 7/9 ≈ 0.22 of the color's; the lead dot has age 0 and full alpha.
    const int age = ((lead - i) % 8 + 8) % 8;
    painter.fillRect(Rect::make(std::round(x), std::round(y), dot, dot),
                     color.withAlpha(color.a * (1.0 - age / 9.0)));
  }
}

}  // namespace corvane::ui

/*
 * Computes where a popover sits in its window and what size its content asks for. frameInWindow
 * caps the size to the window less kMargin on each side. It anchors on the source rectangle
 * converted out of the source view, tries below, then above, then clamps, and centres horizontally
 * on the source. contentSize falls back from the controller, to a navigation controller's top
 * screen, to kDefaultContentSize.
 */
#include "platform/ui/PopoverPresentationController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace corvane::ui {

namespace {

// `start` moved so that [start, start + length] lies in [low, high] where it can.
double clampSpan(double start, double length, double low, double high) {
  // When the span is longer than the room, low wins. For example, start 300, length 200, low 10
  // and high 400 give min(300, 200) = 200, then max(10, 200) = 200.
  return std::max(low, std::min(start, high - length));
}

}  // namespace

Rect PopoverPresentationController::frameInWindow(Rect windowBounds, Size contentSize) const {
  // A popover never exceeds the window less a margin on each side. For example, content 500 wide
  // in a 400-wide window becomes 380.
  const double width = std::min(contentSize.width, windowBounds.width() - 2 * kMargin);
  const double height = std::min(contentSize.height, windowBounds.height() - 2 * kMargin);
  const double low = kMargin;
  const double right = windowBounds.width() - kMargin;
  const double bottom = windowBounds.height() - kMargin;
  auto source = sourceView.lock();
  if (!source) {
    // With no source view, or once it has gone away, the popover is centred and rounded to whole
    // points.
    return Rect::make(std::round((windowBounds.width() - width) / 2),
                      std::round((windowBounds.height() - height) / 2), width, height);
  }
  // The origin is converted out of the source view with a null target view, and the result is used
  // as window coordinates; the size is kept as is.
  const Point origin = source->convertToView(sourceRect.origin, nullptr);
  const Rect anchor{origin, sourceRect.size};
  const double x = clampSpan(anchor.midX() - width / 2, width, low, right);
  double y;
  // Below is chosen when the gap and the full height fit above the bottom margin. Otherwise above
  // is tried, and then the top is clamped starting from the below position.
  if (anchor.maxY() + kSourceGap + height <= bottom) {
    y = anchor.maxY() + kSourceGap;
  } else if (anchor.minY() - kSourceGap - height >= low) {
    y = anchor.minY() - kSourceGap - height;
  } else {
    y = clampSpan(anchor.maxY() + kSourceGap, height, low, bottom);
  }
  return Rect::make(std::round(x), std::round(y), width, height);
}

Size PopoverPresentationController::contentSize(const ViewController& controller) {
  auto usable = [](Size size) { return size.width > 0 && size.height > 0; };
  // A preferred size counts only when both sides are positive; a zero or negative side falls
  // through to the next source.
  if (usable(controller.preferredContentSize())) return controller.preferredContentSize();
  if (const auto* navigation = dynamic_cast<const NavigationController*>(&controller)) {
    if (auto top = navigation->topViewController(); top && usable(top->preferredContentSize())) {
      return top->preferredContentSize();
    }
  }
  return kDefaultContentSize;
}

}  // namespace corvane::ui

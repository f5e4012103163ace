/*
 * Hosts a declarative body in a ui::HostingView. Each layout makes the body again and resolves and
 * lays out a new tree. Drawing paints the last laid-out tree through one drawing shared by the
 * whole process. Touches feed a single GestureSession over that tree.
 */
#include "platform/widgets/HostingContent.h"

namespace corvane::widgets {

namespace {

HostingContent::Drawing& installed() {
  // One drawing shared by every HostingContent; installDrawing replaces it for all of them.
  static HostingContent::Drawing drawing;
  return drawing;
}

}  // namespace

std::shared_ptr<HostingContent> HostingContent::make(Body body, Environment environment) {
  return std::shared_ptr<HostingContent>(
      new HostingContent(std::move(body), std::move(environment)));
}

void HostingContent::installDrawing(Drawing drawing) {
  installed() = std::move(drawing);
}

void HostingContent::bodyChanged() {
  invalidate();
}

void HostingContent::layout(ui::Size size) {
  // Resolving on every layout is why bodyChanged only needs to invalidate; with no body an empty
  // View is resolved.
  tree_.emplace(ViewTree::resolve(body_ ? body_() : View(), environment_));
  // Without an installed measurer the new tree stays unlaid, so draw and touchBegan then do
  // nothing.
  if (TextMeasurer* measurer = installed().measurer) {
    tree_->layout(*measurer, ui::Rect::make(0, 0, size.width, size.height));
  }
}

void HostingContent::draw(ui::Painter& painter) {
  if (tree_ && tree_->isLaidOut() && installed().paint) installed().paint(painter, *tree_);
}

bool HostingContent::touchBegan(ui::Point point) {
  if (!tree_ || !tree_->isLaidOut()) return false;
  return gestures_.begin(tree_->root(), point);
}

void HostingContent::touchMoved(ui::Point point) {
  gestures_.move(point);
}

void HostingContent::touchEnded(ui::Point point) {
  gestures_.end(point);
}

void HostingContent::touchCancelled() {
  gestures_.cancel();
}

}  // namespace corvane::widgets

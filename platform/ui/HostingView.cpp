/*
 * Puts hosted content into the view tree and keeps it in step with the view. make hooks the
 * content's invalidation to the view, which then marks the content changed and asks for layout and
 * display. layoutContentIfNeeded lays the content out only when the bounds size differs from the
 * last one used or the content changed; layoutSubviews, draw and touchBegan all call it, so
 * content is current before it is drawn or hit-tested. Later touch calls reach the content only
 * while touchBegan has claimed the touch. HostingController builds a clear HostingView around its
 * content when its view loads.
 */
#include "platform/ui/HostingView.h"

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<HostingView> HostingView::make(std::shared_ptr<HostedContent> content, Rect frame) {
  auto view = std::shared_ptr<HostingView>(new HostingView(std::move(content), frame));
  if (view->content_) {
    // The content keeps the handler and the view keeps the content, so a strong capture here would
    // make the two own each other.
    std::weak_ptr<HostingView> weak = view;
    view->content_->setInvalidationHandler([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->contentChanged_ = true;
      self->setNeedsLayout();
      self->setNeedsDisplay();
    });
  }
  return view;
}

HostingView::HostingView(std::shared_ptr<HostedContent> content, Rect frame)
    : View(frame), content_(std::move(content)) {}

void HostingView::layoutContentIfNeeded() {
  if (!content_) return;
  const Size size = bounds().size;
  // laidOutSize_ starts at {-1, -1} and contentChanged_ at true, so the first call always lays
  // out.
  if (!contentChanged_ && size == laidOutSize_) return;
  content_->layout(size);
  laidOutSize_ = size;
  contentChanged_ = false;
}

void HostingView::layoutSubviews() {
  View::layoutSubviews();
  layoutContentIfNeeded();
}

void HostingView::draw(Painter& painter) {
  if (!content_) return;
  // A change since the last layout pass is laid out before it shows.
  layoutContentIfNeeded();
  painter.save();
  painter.clipToRect(bounds());
  // Shifts the origin to the bounds' corner, so content drawn at (0, 0) lands there even when the
  // bounds origin is not zero.
  painter.translate(bounds().x(), bounds().y());
  content_->draw(painter);
  painter.restore();
}

void HostingView::touchBegan(Point point) {
  if (!content_) return;
  // Lays out first, so the content hit-tests the point against its current layout.
  layoutContentIfNeeded();
  tracking_ = content_->touchBegan(point);
}

void HostingView::touchMoved(Point point) {
  if (tracking_) content_->touchMoved(point);
}

void HostingView::touchEnded(Point point, bool /*inside*/) {
  if (!tracking_) return;
  // Cleared before forwarding, so a touch call made while touchEnded runs finds no touch being
  // tracked.
  tracking_ = false;
  // The content may rebuild itself (and this view's owner may drop it) meanwhile.
  auto self = shared_from_this();
  content_->touchEnded(point);
}

void HostingView::touchCancelled() {
  if (!tracking_) return;
  tracking_ = false;
  content_->touchCancelled();
}

std::shared_ptr<HostingController> HostingController::make(std::shared_ptr<HostedContent> content) {
  return std::shared_ptr<HostingController>(new HostingController(std::move(content)));
}

void HostingController::loadView() {
  // Clear: what lies behind the content shows through.
  auto view = HostingView::make(content_, defaultViewFrame());
  view->setBackgroundColor(Color::clear());
  setView(std::move(view));
}

}  // namespace corvane::ui

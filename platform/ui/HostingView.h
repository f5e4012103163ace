#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

class Painter;

// What a hosting view shows: content of another view system (the declarative views of
// platform/widgets), which lays itself out in the host's size, draws itself through the
// host's painter and follows the touches the window gives the host. Points are in the host's
// bounds. The content asks to be laid out and drawn again through invalidate(), which the
// host hears. Main thread.
class HostedContent {
 public:
  virtual ~HostedContent() = default;

  // Lays the content out to fill `size`. Called when the host's size changes and after an
  // invalidation, before the next drawing.
  virtual void layout(Size size) = 0;
  // Draws the laid-out content with its top-left corner at the painter's origin.
  virtual void draw(Painter& painter) = 0;

  // Whether a touch going down at `point` is the content's (a gesture lies under it).
  virtual bool touchBegan(Point point) = 0;
  virtual void touchMoved(Point point) = 0;
  virtual void touchEnded(Point point) = 0;
  virtual void touchCancelled() = 0;

  // Set by the host: called when the content has changed.
  void setInvalidationHandler(std::function<void()> handler) { invalidated_ = std::move(handler); }

 protected:
  void invalidate() {
    if (invalidated_) invalidated_();
  }

 private:
  std::function<void()> invalidated_;
};

// A view that puts hosted content into the view tree: the content fills the view's bounds,
// is laid out again when they change size, is drawn as the view's own picture and takes the
// touches that land on it (a touch the content has no gesture for passes through to nothing).
class HostingView : public View {
 public:
  static std::shared_ptr<HostingView> make(std::shared_ptr<HostedContent> content, Rect frame = {});

  const std::shared_ptr<HostedContent>& content() const { return content_; }

  void layoutSubviews() override;
  void draw(Painter& painter) override;
  bool handlesTouches() const override { return content_ != nullptr; }
  void touchBegan(Point point) override;
  void touchMoved(Point point) override;
  void touchEnded(Point point, bool inside) override;
  void touchCancelled() override;

 protected:
  HostingView(std::shared_ptr<HostedContent> content, Rect frame);

 private:
  void layoutContentIfNeeded();

  std::shared_ptr<HostedContent> content_;
  Size laidOutSize_{-1, -1};
  bool contentChanged_ = true;
  bool tracking_ = false;
};

// A controller whose view is a HostingView of `content`: a screen puts `view()` where the
// content belongs (it need not become a child controller).
class HostingController : public ViewController {
 public:
  static std::shared_ptr<HostingController> make(std::shared_ptr<HostedContent> content);

  std::shared_ptr<HostingView> hostingView() {
    return std::static_pointer_cast<HostingView>(view());
  }

 protected:
  explicit HostingController(std::shared_ptr<HostedContent> content)
      : content_(std::move(content)) {}
  void loadView() override;

 private:
  std::shared_ptr<HostedContent> content_;
};

}  // namespace corvane::ui

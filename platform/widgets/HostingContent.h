#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/HostingView.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Gesture.h"
#include "platform/widgets/TextMeasurer.h"
#include "platform/widgets/View.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

// A declarative view as the content of a ui::HostingView: the body is made, resolved under
// the environment and laid out in the host's size, drawn by the drawing the renderer installs,
// and the host's touches become the gestures of the views under them (GestureSession).
//
// The body is made again, on the next layout, after bodyChanged() (a view whose state changed
// calls it, typically from one of its gesture handlers). Main thread.
class HostingContent final : public ui::HostedContent {
 public:
  using Body = std::function<View()>;

  static std::shared_ptr<HostingContent> make(Body body, Environment environment = {});

  // What laying out and drawing need from the renderer (platform/render installs its pango
  // measurer and its tree painter when it starts). Without them the content lays itself out
  // only with a measurer given here and draws nothing.
  struct Drawing {
    TextMeasurer* measurer = nullptr;
    std::function<void(ui::Painter&, const ViewTree&)> paint;
  };
  static void installDrawing(Drawing drawing);

  const Environment& environment() const { return environment_; }
  // The body must be made again.
  void bodyChanged();
  // The tree of the last layout; nullptr before the first.
  const ViewTree* tree() const { return tree_ ? &*tree_ : nullptr; }

  void layout(ui::Size size) override;
  void draw(ui::Painter& painter) override;
  bool touchBegan(ui::Point point) override;
  void touchMoved(ui::Point point) override;
  void touchEnded(ui::Point point) override;
  void touchCancelled() override;

 private:
  HostingContent(Body body, Environment environment)
      : body_(std::move(body)), environment_(std::move(environment)) {}

  Body body_;
  Environment environment_;
  std::optional<ViewTree> tree_;
  GestureSession gestures_;
};

}  // namespace corvane::widgets

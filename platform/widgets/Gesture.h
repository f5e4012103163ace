#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Geometry.h"
#include "platform/widgets/Modifiers.h"
#include "platform/widgets/ResolvedNode.h"

namespace corvane::widgets {

// The gestures a view takes (View::onTapGesture, View::onDragGesture). Plain data.
struct GestureSpec {
  // A tap: the touch ends before it has moved far; called with where it ended.
  std::function<void(ui::Point)> tapEnded;
  // A drag: begins once the touch has moved `dragMinimumDistance` points from where it went
  // down; `dragChanged` then hears every move (the first one included) and `dragEnded`
  // where the touch came up.
  std::optional<double> dragMinimumDistance;
  std::function<void(ui::Point)> dragChanged;
  std::function<void(ui::Point)> dragEnded;
};

// Gesture views as nodes: they lay out as their content.
class GestureType final : public WrapperType {
 public:
  GestureType() : WrapperType(NodeKind::gesture) {}
};

// How far a touch may move and still be a tap, when no drag takes over sooner.
inline constexpr double kTapMaximumMovement = 10;

// Follows one touch over a laid-out tree and turns it into the gestures of the views under
// it: the innermost view with a tap gesture and the innermost with a drag gesture, among the
// gesture views whose frame holds the point where the touch went down (views drawn later are
// above those drawn earlier). The tap is tried first: it ends the touch unless the touch has
// moved the drag's minimum distance (or kTapMaximumMovement without a drag), in which case
// the tap fails and the drag hears the touch from then on. A touch that comes up somewhere
// new moves there first.
//
// Points are in the tree's coordinates; each gesture gets them in its view's coordinates, as
// its view was placed when the touch went down. The session keeps the gestures' handlers, not
// the tree, so a handler may rebuild the tree. Main thread.
class GestureSession {
 public:
  // Starts following a touch at `point`; false (and nothing followed) when no gesture view
  // lies under it.
  bool begin(const ResolvedNode& root, ui::Point point);
  void move(ui::Point point);
  void end(ui::Point point);
  // The touch went away (the window lost it): nothing more is called.
  void cancel();
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }

 private:
  struct Target {
    std::shared_ptr<const GestureSpec> plan;
    ui::Point origin;  // the view's top-left corner in the tree
    ui::Point local(ui::Point p) const { return {p.x - origin.x, p.y - origin.y}; }
  };
  std::optional<Target> tap_;
  std::optional<Target> drag_;
  ui::Point start_;
  ui::Point last_;
  bool tracking_ = false;
  bool dragging_ = false;
};

}  // namespace corvane::widgets

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"

namespace corvane::ui {

class Painter;
class Window;

enum class ContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  center,
  top,
  bottom,
  left,
  right
};

// View animation options (bit set).
enum AnimationOption : unsigned {
  animationCurveEaseInOut = 0,
  animationAllowUserInteraction = 1u << 1,
  animationBeginFromCurrentState = 1u << 2,
  animationRepeat = 1u << 3,
  animationAutoreverse = 1u << 4,
  animationCurveEaseIn = 1u << 16,
  animationCurveEaseOut = 2u << 16,
  animationCurveLinear = 3u << 16,
};
using AnimationOptions = unsigned;

// A rectangle of the interface. Views are made by factories and live in shared_ptr; a parent
// owns its subviews, the superview link is weak. Main thread only.
//
// Drawing: the renderer fills the background, draws the layer's sublayers, asks the view to
// draw its own content (draw), then draws the subviews and the border, all inside the view's
// clip and at its alpha. A kind of view with a picture of its own overrides draw.
//
// Geometry: `frame` is in the superview's coordinates, `bounds` in the view's own (its origin
// is the scroll offset of a scroll view). The transform applies about the centre and is not
// taken into account by hit-testing.
class View : public std::enable_shared_from_this<View> {
 public:
  static std::shared_ptr<View> make(Rect frame = {});
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds);
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point center);

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  AffineTransform transform() const { return layer_->transform; }
  void setTransform(const AffineTransform& transform);
  std::optional<Color> backgroundColor() const { return layer_->backgroundColor; }
  void setBackgroundColor(std::optional<Color> color);
  std::optional<Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color);
  bool clipsToBounds() const { return layer_->masksToBounds; }
  void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool enabled) { userInteraction_ = enabled; }

  // Corner radius and border live on the layer.
  Layer& layer() { return *layer_; }
  const Layer& layer() const { return *layer_; }
  std::shared_ptr<Layer> layerPtr() const { return layer_; }

  // Hierarchy. Adding a view that has a superview moves it.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // The window this view is in, if any.
  std::shared_ptr<Window> window() const;
  bool isDescendant(const View& ancestor) const;
  // The first view in this subtree (this one included) with `tag`.
  std::shared_ptr<View> viewWithTag(int tag);

  // Keeps the frame equal to the superview's bounds (four equal edge constraints).
  void setPinnedToSuperviewEdges(bool pinned);
  bool isPinnedToSuperviewEdges() const { return pinned_; }

  // Layout: setNeedsLayout marks; layoutIfNeeded runs layoutSubviews here and below when
  // marked. A frame or bounds size change marks the view.
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews();
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();

  // Asks for a redraw. Requests coalesce: the flag stays up until the renderer clears it, and
  // the window is told once per main-loop turn.
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  // Total number of redraw requests made (tests).
  std::uint64_t displayRequestCount() const { return displayRequests_; }
  void clearNeedsDisplay() { needsDisplay_ = false; }

  // Draws the view's own content in its bounds (see Painter for the coordinates); the
  // default draws nothing. What it draws comes from the view's state: a kind that draws calls
  // setNeedsDisplay whenever that state changes, and drawing changes nothing that is drawn.
  virtual void draw(Painter& painter);
  // Whether the drawing changes by itself as time passes (a turning spinner), so a window
  // keeps drawing frames while the view is visible.
  virtual bool animatesContent() const { return false; }

  // Tap action (a tap gesture). Attaching again replaces the previous action.
  void setTapAction(std::function<void()> action);
  bool hasTapAction() const { return static_cast<bool>(tapAction_); }
  void removeTapAction() { tapAction_ = nullptr; }

  // The deepest visible, interaction-enabled view under `point` (this view's coordinates):
  // hidden views, views with alpha < 0.01 and views with interaction off are skipped along
  // with their subtrees. nullptr when the point is outside.
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // Converts between this view's coordinates and another view's in the same tree (nullptr:
  // the root of the tree).
  Point convertToView(Point point, const View* other) const;
  Point convertFromView(Point point, const View* other) const;

  // Touch handling as the window dispatches it. A view handles touches when it has a tap
  // action (a tap runs it on touch-up inside); controls override these.
  virtual bool handlesTouches() const { return hasTapAction(); }
  virtual void touchBegan(Point point);
  // The touch moved while still down (the default ignores it).
  virtual void touchMoved(Point point);
  virtual void touchEnded(Point point, bool inside);
  virtual void touchCancelled();
  // A pointer's secondary click (the right button), which stands for a long press where a
  // pointer cannot hold: true when the view acted on it. The default does nothing.
  virtual bool secondaryClick(Point /*point*/) { return false; }
  // Runs the tap action as a tap would; false when there is none. Safe if the action removes
  // or releases this view.
  bool simulateTap();

  // Drags the window hands to a view of their own (a table row swiped sideways), before it
  // considers scrolling what lies under the press: whether this view takes a drag that began at
  // `start` (this view's coordinates) and has moved by `translation` so far; then each move and
  // the end, with the translation from the press. A view that takes one may remember where it
  // began. The default takes none.
  virtual bool takesDrag(Point start, Point translation) {
    (void)start;
    (void)translation;
    return false;
  }
  virtual void dragMoved(Point translation) { (void)translation; }
  virtual void dragEnded(Point translation) { (void)translation; }
  // The pointer's wheel over this view, at `point` (this view's coordinates), turned by (dx, dy)
  // notches (dy > 0 away from the user): true when the view used it, so that no scroll view
  // behind it scrolls. The default uses none.
  virtual bool wheelTurned(Point point, double dx, double dy) {
    (void)point;
    (void)dx;
    (void)dy;
    return false;
  }

  // View animations. The changes made by `animations` take effect at once (the renderer may
  // interpolate); `completion(true)` runs on the main loop after delay + duration, or on the
  // next turn when animations are disabled.
  static void animate(double duration, double delay, AnimationOptions options,
                      std::function<void()> animations, std::function<void(bool)> completion = {});
  static void animate(double duration, double delay, double dampingRatio, double velocity,
                      AnimationOptions options, std::function<void()> animations,
                      std::function<void(bool)> completion = {});
  static void animate(double duration, std::function<void()> animations,
                      std::function<void(bool)> completion = {});
  static void setAnimationsEnabled(bool enabled);
  // Tests: hears the duration and delay (seconds) of every animation, before its changes are
  // made. Empty removes the observer.
  static void setAnimationObserver(std::function<void(double duration, double delay)> observer);
  static bool areAnimationsEnabled();
  static void performWithoutAnimation(const std::function<void()>& actions);

 protected:
  explicit View(Rect frame);
  // Subclasses hear about hierarchy changes.
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}

 private:
  void notifyMovedToWindow();
  Point toRoot(Point point) const;
  Point fromRoot(Point point) const;

  Rect frame_;
  Rect bounds_;
  bool hidden_ = false;
  double alpha_ = 1;
  int tag_ = 0;
  std::optional<Color> tintColor_;
  ContentMode contentMode_ = ContentMode::scaleToFill;
  bool userInteraction_ = true;
  bool pinned_ = false;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  std::uint64_t displayRequests_ = 0;
  std::shared_ptr<Layer> layer_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
  std::function<void()> tapAction_;
};

}  // namespace corvane::ui

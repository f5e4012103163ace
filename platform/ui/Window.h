#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

enum class DeviceIdiom { phone, pad };

// Hears about a window's content, e.g. the renderer. Held weakly.
class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  // Some view asked to be redrawn; called once per main-loop turn at most.
  virtual void windowNeedsDisplay(Window&) {}
  // The root controller or the presented controllers changed.
  virtual void windowContentChanged(Window&) {}
};

// The top of the view tree: shows its root controller's view and, above it, the views of the
// controllers presented full screen. Turns window points into touches on the deepest view that
// handles them. A window owns its root controller.
class Window : public View {
 public:
  static Size sizeFor(DeviceIdiom idiom);  // 390×844 phone, 1024×1366 pad
  static std::shared_ptr<Window> make(Size size = sizeFor(DeviceIdiom::phone));

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // Installs the root controller's view; a visible window runs its appearance calls.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // The controller on screen: the top of the root's presentation chain.
  std::shared_ptr<ViewController> topViewController() const;

  void makeKeyAndVisible();
  bool isKeyWindow() const;
  static std::shared_ptr<Window> keyWindow();

  void addObserver(std::weak_ptr<WindowObserver> observer);
  // Called by views and controllers; observers hear it later on the main loop.
  void scheduleDisplay();
  void contentChanged();

  // Touches in window coordinates. A touch goes to the deepest hit view that handles touches
  // (walking up from the hit view); a touch that starts nowhere is dropped. Safe when a handler
  // removes the touched view or releases the window's content.
  void touchDown(Point point);
  // The touch moved: the view that took it hears where, in its own coordinates.
  void touchMove(Point point);
  void touchUp(Point point);
  void touchCancel();
  // Down and up at the same point.
  void tap(Point point);
  // A secondary click: goes to the deepest hit view that acts on it (walking up from the hit
  // view). True when one did.
  bool secondaryClickAt(Point point);

  // Typing: what the keyboard sends goes to the text field being edited, when that field is in
  // this window; otherwise it is dropped. Text is UTF-8, as typed or as an input method commits
  // it; the return key is the field's return (a search bar's search key).
  bool wantsTextInput() const;
  // The field being edited, in window coordinates (for an input method's candidate list).
  std::optional<Rect> textInputRect() const;
  void insertText(std::string_view text);
  void deleteBackward();
  void pressReturn();

  void layoutSubviews() override;

 protected:
  explicit Window(Rect frame) : View(frame) {}

 private:
  std::shared_ptr<ViewController> root_;
  std::weak_ptr<View> tracked_;
  std::vector<std::weak_ptr<WindowObserver>> observers_;
  bool displayScheduled_ = false;
  bool visible_ = false;
};

}  // namespace corvane::ui

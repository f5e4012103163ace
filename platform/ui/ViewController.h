#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace corvane::ui {

class ExtensionContext;
class NavigationController;
class PopoverPresentationController;

enum class ModalPresentationStyle {
  automatic,
  pageSheet,
  fullScreen,
  overFullScreen,
  formSheet,
  popover
};

// Owns one screen's view tree and hears its life cycle, in the phone's order:
// viewDidLoad once (on first use of `view()`), then viewWillAppear / viewDidAppear each time
// the screen comes on, viewWillDisappear / viewDidDisappear each time it goes off.
//
// Presenting (`present`) owns the presented controller until it is dismissed; the presented
// one links back to its presenter weakly. Full-screen presentation, the only kind the app
// uses, runs:
//   presented.viewDidLoad (first time), presenter.viewWillDisappear, presented.viewWillAppear
//   — inside the call — then on the next main-loop turn presented.viewDidAppear,
//   presenter.viewDidDisappear and the completion.
// Dismissing runs the mirror image: presented.viewWillDisappear, presenter.viewWillAppear at
// once; presenter.viewDidAppear, presented.viewDidDisappear and the completion next turn.
// Other styles leave the presenter on screen: only the presented controller's calls run.
// A presented view covers the window, except a popover's, which takes the frame its
// popoverPresentationController gives it, over a clear backdrop whose tap dismisses it.
// The transition itself takes no virtual time. Main thread only.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The root view, loaded (loadView, then viewDidLoad) on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return didLoad_; }
  void loadViewIfNeeded() { view(); }
  // Sets the root view; viewDidLoad still runs on first use of view() (scene factories
  // build the tree this way).
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

  // Life cycle, for subclasses. The base versions do nothing.
  virtual void loadView();
  // What loadView makes the root view's frame: the key window's bounds (a phone's without one).
  static Rect defaultViewFrame();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillTransitionToSize(Size /*size*/) {}
  virtual void didReceiveMemoryWarning() {}
  virtual bool prefersHomeIndicatorAutoHidden() const { return false; }
  virtual bool prefersStatusBarHidden() const { return false; }

  // Presents `controller` on top of this one. Ignored (with a console line) when this one
  // already presents something or `controller` is already presented.
  void present(std::shared_ptr<ViewController> controller, bool animated,
               std::function<void()> completion = {});
  // Dismisses what this controller presents, or this controller when it presents nothing: a
  // presented controller asks its presenter, a navigation controller's screen the navigation
  // controller, a child its parent, and a controller that shows itself some other way (a
  // search over a screen) ends that.
  void dismiss(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style);
  // Where the popover of this controller shows; nullptr unless the style is popover.
  std::shared_ptr<PopoverPresentationController> popoverPresentationController() const {
    return popover_;
  }
  // The size the controller's content would like when it is not full screen (a popover);
  // zero when it states none.
  Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(Size size) { preferredContentSize_ = size; }
  // Whether the last present or dismiss of this controller was animated (tests).
  bool lastTransitionAnimated() const { return lastAnimated_; }

  // The storyboard the scene came from (set by Storyboard); empty for controllers made in code.
  const std::string& storyboardName() const { return storyboardName_; }
  void setStoryboardName(std::string name) { storyboardName_ = std::move(name); }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  std::shared_ptr<NavigationController> navigationController() const { return navigation_.lock(); }
  void setNavigationController(std::weak_ptr<NavigationController> navigation) {
    navigation_ = std::move(navigation);
  }
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsInsets_ = adjusts; }

  // Containment: a controller whose view another controller shows inside its own (a search's
  // results). The parent owns its children; the link back is weak.
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  void addChild(std::shared_ptr<ViewController> child);
  void removeFromParent();
  // Whether a search presented from this screen shows over this screen only.
  bool definesPresentationContext = false;
  // The host of an extension's screen (absent for the app's own screens). The host sets it
  // before the view loads.
  std::shared_ptr<ExtensionContext> extensionContext() const { return extensionContext_; }
  void setExtensionContext(std::shared_ptr<ExtensionContext> context) {
    extensionContext_ = std::move(context);
  }

  // Whether the screen is on (between will-appear and will-disappear).
  bool isAppearing() const { return appearing_; }

  // Appearance calls with state tracking; containers and the window use these.
  void beginAppearance(bool animated);
  void endAppearance(bool animated);
  void beginDisappearance(bool animated);
  void endDisappearance(bool animated);

  // The top of the presentation chain that starts here.
  std::shared_ptr<ViewController> topmostPresented();

 protected:
  // A controller that shows itself in a way of its own (not presented) ends that here and
  // answers true; the completion then runs on the next main-loop turn.
  virtual bool dismissShownSelf(bool animated) {
    (void)animated;
    return false;
  }

 private:
  std::shared_ptr<View> view_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::weak_ptr<NavigationController> navigation_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ExtensionContext> extensionContext_;
  ModalPresentationStyle modalStyle_ = ModalPresentationStyle::automatic;
  std::shared_ptr<PopoverPresentationController> popover_;
  Size preferredContentSize_;
  // Behind a presented popover: catches taps outside it.
  std::shared_ptr<View> presentationBackdrop_;
  std::string storyboardName_;
  std::string title_;
  bool hidesBottomBar_ = false;
  bool adjustsInsets_ = true;
  bool appearing_ = false;
  bool lastAnimated_ = false;
  bool didLoad_ = false;
};

}  // namespace corvane::ui

/*
 * Loads each controller's view lazily, tracks its appearance state and runs modal presentation.
 * present and dismiss link presenter and presented controllers, the forward link strong and the
 * back link weak. They move the presented view into or out of the presenter's window and make the
 * "will" appearance calls at once. The "did" calls and the completion are posted to the main loop,
 * so they arrive on the next turn. Full-screen style also sends the presenter its own calls, and
 * popover style adds a window-sized backdrop that dismisses on tap.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Window.h"

namespace corvane::ui {
namespace {

// Only full screen hides the presenter. Every other style, overFullScreen included, leaves the
// presenter's appearance state alone, so the presenter gets no will or did calls.
bool coversPresenter(const ViewController& presented) {
  return presented.modalPresentationStyle() == ModalPresentationStyle::fullScreen;
}

// Takes the views a presentation added out of the window.
void removePresentedViews(ViewController& controller, std::shared_ptr<View>& backdrop) {
  // Checks isViewLoaded first, so tearing down never loads a view only to remove it.
  if (controller.isViewLoaded()) controller.view()->removeFromSuperview();
  if (backdrop) backdrop->removeFromSuperview();
  // Resetting the caller's backdrop member releases the window-sized view and the tap closure it
  // holds.
  backdrop.reset();
}

}  // namespace

ViewController::~ViewController() = default;

void ViewController::setModalPresentationStyle(ModalPresentationStyle style) {
  modalStyle_ = style;
  // Leaving popover style drops the popover controller. Setting popover again while already
  // popover keeps the existing one and its settings.
  if (style != ModalPresentationStyle::popover) {
    popover_.reset();
  } else if (!popover_) {
    popover_ = std::make_shared<PopoverPresentationController>();
  }
}

std::shared_ptr<View> ViewController::view() {
  // The flag is set before loading, so a loadView or viewDidLoad that calls view() gets the view
  // under construction instead of recursing.
  if (!didLoad_) {
    didLoad_ = true;
    // A view given through setView skips loadView. If an override leaves view_ empty, the base
    // loadView on the next line makes the default white, window-sized view.
    if (!view_) loadView();
    if (!view_) ViewController::loadView();
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  auto window = Window::keyWindow();
  // With no key window the frame takes the phone size from Window::sizeFor, 390 by 844.
  const Size size = window ? window->bounds().size : Window::sizeFor(DeviceIdiom::phone);
  view_ = View::make(Rect{{0, 0}, size});
  view_->setBackgroundColor(Color::white());
}

void ViewController::beginAppearance(bool animated) {
  // Loads the view first, so viewDidLoad always comes before the first viewWillAppear.
  view();
  appearing_ = true;
  viewWillAppear(animated);
}

void ViewController::endAppearance(bool animated) {
  viewDidAppear(animated);
}

void ViewController::beginDisappearance(bool animated) {
  appearing_ = false;
  viewWillDisappear(animated);
}

void ViewController::endDisappearance(bool animated) {
  viewDidDisappear(animated);
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
  // Rejects a null controller, this one itself, a second presentation from this presenter and a
  // controller already presented elsewhere. In each case the completion never runs.
  if (!controller || controller.get() == this || presented_ ||
      controller->presentingViewController()) {
    foundation::Console::print(
        "ViewController: presentation ignored, a presentation is already in progress");
    return;
  }
  // Requires this controller to be owned by a shared_ptr.
  auto self = shared_from_this();
  presented_ = controller;
  controller->presenting_ = self;
  controller->lastAnimated_ = animated;
  const bool covers = coversPresenter(*controller);

  auto presentedView = controller->view();  // loads it (viewDidLoad) before any appearance call
  // Views are placed only when the presenter's view lies in a window; otherwise only the links and
  // appearance calls happen.
  if (auto window = view()->window()) {
    if (auto popover = controller->popover_) {
      // A tap beside the popover dismisses it, as on the phone.
      auto backdrop = View::make(window->bounds());
      // Captured weakly so that the backdrop, owned by the presented controller, does not keep the
      // presenter alive.
      std::weak_ptr<ViewController> weakPresenter = self;
      backdrop->setTapAction([weakPresenter] {
        if (auto presenter = weakPresenter.lock()) presenter->dismiss(true);
      });
      window->addSubview(backdrop);
      controller->presentationBackdrop_ = std::move(backdrop);
      presentedView->setFrame(popover->frameInWindow(
          window->bounds(), PopoverPresentationController::contentSize(*controller)));
    } else {
      presentedView->setFrame(window->bounds());
    }
    window->addSubview(presentedView);
    window->contentChanged();
  }
  // The presenter's will-disappear runs before the presented controller's will-appear.
  if (covers) beginDisappearance(animated);
  controller->beginAppearance(animated);

  std::weak_ptr<ViewController> weakSelf = self;
  std::weak_ptr<ViewController> weakPresented = controller;
  foundation::MainLoop::main().async(
      [weakSelf, weakPresented, covers, animated, completion = std::move(completion)] {
        auto presenter = weakSelf.lock();
        auto presented = weakPresented.lock();
        // Dismissed again before the transition ended: nothing more to announce.
        if (!presenter || !presented || presenter->presented_ != presented) return;
        presented->endAppearance(animated);
        if (covers) presenter->endDisappearance(animated);
        if (completion) completion();
      });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  // With nothing presented, the request goes up: to the presenter if this one was presented, else
  // to the navigation controller. Otherwise nothing happens and the completion is not run.
  if (!presented_) {
    // A screen inside a container that was presented dismisses the container.
    if (auto presenter = presentingViewController()) {
      presenter->dismiss(animated, std::move(completion));
    } else if (auto navigation = navigationController()) {
      navigation->dismiss(animated, std::move(completion));
    }
    return;
  }
  auto self = shared_from_this();
  auto controller = std::move(presented_);
  presented_ = nullptr;
  controller->lastAnimated_ = animated;
  const bool covers = coversPresenter(*controller);

  // Whatever the dismissed screen presented goes with it, without its own transitions.
  for (auto above = controller->presented_; above; above = above->presented_) {
    removePresentedViews(*above, above->presentationBackdrop_);
    above->presenting_.reset();
  }
  controller->presented_ = nullptr;

  controller->beginDisappearance(animated);
  if (covers) beginAppearance(animated);
  // The views leave the window at once; only the did calls wait.
  removePresentedViews(*controller, controller->presentationBackdrop_);
  if (auto window = view()->window()) window->contentChanged();

  std::weak_ptr<ViewController> weakSelf = self;
  foundation::MainLoop::main().async(
      [weakSelf, controller, covers, animated, completion = std::move(completion)] {
        auto presenter = weakSelf.lock();
        if (presenter && covers) presenter->endAppearance(animated);
        controller->endDisappearance(animated);
        // The back link is kept until this turn, so while the presenter lives,
        // presentingViewController still answers and present rejects this controller.
        controller->presenting_.reset();
        if (completion) completion();
      });
}

std::shared_ptr<ViewController> ViewController::topmostPresented() {
  auto top = shared_from_this();
  while (top->presented_) top = top->presented_;
  return top;
}

}  // namespace corvane::ui

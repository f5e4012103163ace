#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace corvane::app {

// The base of the app's screens: scroll views get no automatic insets and the home indicator
// may hide itself. The appearance calls are forwarded, so a screen forwards to this class
// first and then does its own work. It also carries the way a screen opens another one.
// Main thread.
class BaseUIViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  bool prefersHomeIndicatorAutoHidden() const override { return true; }

  // Opens another screen: a medium impact haptic, then presentScene.
  template <class Screen = BaseUIViewController>
  std::shared_ptr<Screen> presentScreen(
      std::string_view identifier,
      const std::type_identity_t<std::function<void(Screen&)>>& prepare = {}) {
    playMediumImpact();
    return presentScene<Screen>(identifier, prepare);
  }

  // A new controller of the scene `identifier` from this screen's own storyboard, presented
  // full screen and animated when it is a BaseUIViewController and a `Screen`; `prepare`
  // hands it its data just before. A screen that takes data names its receiver interface as
  // `Screen`; one that takes none leaves the default. Returns the presented screen; nullptr,
  // with nothing presented, when this screen has no storyboard, the scene is not registered
  // or its controller is not of those types. The scene is looked up at the call, so a scene
  // registered after this screen was made is found.
  template <class Screen = BaseUIViewController>
  std::shared_ptr<Screen> presentScene(
      std::string_view identifier,
      const std::type_identity_t<std::function<void(Screen&)>>& prepare = {}) {
    if (storyboardName().empty()) return nullptr;
    auto controller =
        ui::Storyboard(storyboardName()).instantiate<BaseUIViewController>(identifier);
    auto screen = std::dynamic_pointer_cast<Screen>(controller);
    if (!screen) return nullptr;
    controller->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    if (prepare) prepare(*screen);
    present(controller, true);
    return screen;
  }

  // A new medium impact feedback generator, prepared and fired once.
  static void playMediumImpact();
};

// A full-screen base with nothing of its own beyond BaseUIViewController.
class BaseFullUIViewController : public BaseUIViewController {};

}  // namespace corvane::app

#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_INFO_TWO_OUTLETS(X) \
  X(ui::Button, btnMute)            \
  X(ui::ImageView, imageView)

// The background-music page, opened from the About screen: each time it comes on screen it
// plays its own track ("bgm300.2") in place of whatever sounded; leaving it does not stop the
// music, its mute button does. Main thread.
class InfoTwoUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "InfoTwoUIViewController";
  static constexpr std::string_view currentBgmVersion = "300.2";

  CORVANE_SCENE_OUTLETS(CORVANE_INFO_TWO_OUTLETS)

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void actionMute();
};

}  // namespace corvane::app

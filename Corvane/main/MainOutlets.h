#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Corvane/main/MainOutlets.inc"
#include "Corvane/shell/HeaderUIView.h"
#include "Corvane/shell/VerticalAlignmentLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The main screen's 158 outlets: weak references to the views of its scene, in the declared
// order of MainOutlets.inc, empty until the scene connects them. Also the few writes that
// every part of the screen makes on them: an image by name (remembering the name asked for)
// and the header's shared spinner. Every write skips an outlet that is not connected.
//
// MainUIViewController derives from it, so the outlets read as the screen's own fields; the
// screen's collaborators reach them through a weak pointer that shares the screen's
// ownership. Main thread.
struct MainOutlets {
  CORVANE_SCENE_OUTLETS(CORVANE_MAIN_OUTLETS)
  static constexpr int kOutletCount = 158;

  // The numbered outlets of the ten-day list (10 each) and the 24-hour strip (24 each), in
  // screen order.
  std::vector<std::weak_ptr<ui::Label>> forecastDateLabels() const;
  std::vector<std::weak_ptr<ui::Label>> forecastTempLabels() const;
  std::vector<std::weak_ptr<ui::ImageView>> forecastIcons() const;
  std::vector<std::weak_ptr<ui::Label>> hourTimeLabels() const;
  std::vector<std::weak_ptr<ui::Label>> hourTempLabels() const;
  std::vector<std::weak_ptr<ui::ImageView>> hourIcons() const;

  // The bundle image `name` (none when the bundle has no such image).
  void setImage(const std::weak_ptr<ui::ImageView>& view, std::string_view name);
  void setButtonImage(const std::weak_ptr<ui::Button>& button, std::string_view name);
  // The name last given to an image view or a button through the two calls above (the name
  // asked for, also when the bundle has no such image); "" when none was.
  std::string shownImageName(const ui::View& view) const;

  // The header's one `loading` spinner, shared by every request of the screen.
  void startSpinner() const;
  void stopSpinner() const;

 private:
  std::unordered_map<const ui::View*, std::string> imageNames_;
};

}  // namespace corvane::app

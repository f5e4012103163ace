#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_APP_ICON_OUTLETS(X) \
  X(ui::Label, labelAppIcon)        \
  X(ui::Label, labelAppIcon1)       \
  X(ui::Label, labelAppIcon2)       \
  X(ui::Label, labelAppIcon3)       \
  X(ui::Label, labelAppIcon4)       \
  X(ui::Label, labelAppIcon5)       \
  X(ui::Label, labelAppIcon6)       \
  X(ui::Label, labelAppIcon7)       \
  X(ui::Label, labelAppIcon8)       \
  X(ui::Label, labelAppIcon9)       \
  X(ui::Label, labelAppIcon10)      \
  X(ui::ImageView, imageAppIcon1)   \
  X(ui::ImageView, imageAppIcon2)   \
  X(ui::ImageView, imageAppIcon3)   \
  X(ui::ImageView, imageAppIcon4)   \
  X(ui::ImageView, imageAppIcon5)   \
  X(ui::ImageView, imageAppIcon6)   \
  X(ui::ImageView, imageAppIcon7)   \
  X(ui::ImageView, imageAppIcon8)   \
  X(ui::ImageView, imageAppIcon9)   \
  X(ui::ImageView, imageAppIcon10)  \
  X(ui::ImageView, imageSelect1)    \
  X(ui::ImageView, imageSelect2)    \
  X(ui::ImageView, imageSelect3)    \
  X(ui::ImageView, imageSelect4)    \
  X(ui::ImageView, imageSelect5)    \
  X(ui::ImageView, imageSelect6)    \
  X(ui::ImageView, imageSelect7)    \
  X(ui::ImageView, imageSelect8)    \
  X(ui::ImageView, imageSelect9)    \
  X(ui::ImageView, imageSelect10)

// The app-icon chooser of the settings hub: ten alternate icons, each a caption, a round
// picture and a mark. A tap on a caption asks the application for that icon (nothing when it
// is already the current one), then the haptic, then the marks are drawn from the icon the
// application reports; they are drawn again when the change completes, so the mark follows
// the icon actually set. Without alternate-icon support no mark shows and taps only give the
// haptic. Main thread.
class AppIconUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "AppIconUIViewController";
  static constexpr std::size_t kRowCount = 10;
  // The icon each row asks for; row 1 also stands for the primary icon.
  static constexpr std::array<std::string_view, kRowCount> kIconNames = {
      "AppIconClassic",       "AppIconFavorite",  "AppIconXmas",
      "AppIconXmasCartoon",   "AppIconSolo",      "AppIconClassicWhite",
      "AppIconFavoriteWhite", "AppIconSoloWhite", "AppIconClassicDarkMode",
      "AppIconSummer"};

  CORVANE_SCENE_OUTLETS(CORVANE_APP_ICON_OUTLETS)

  void viewDidLoad() override;

  void setupTexts();
  void setupActions();
  // Hides every mark, then (with alternate-icon support) shows the one of the current icon.
  void updateSelectImages();
  // A row's action: the request, the haptic, the marks.
  void chooseIcon(std::string_view iconName);
  // Asks the application for the icon unless it is the current one.
  void changeAppIcon(std::optional<std::string> iconName);

  // The row (0 to 9) whose mark stands for `iconName`: the primary icon, "AppIconClassic" and
  // unknown names all mark row 0.
  static std::size_t markedRow(const std::optional<std::string>& iconName);

 private:
  using Labels = std::array<std::weak_ptr<ui::Label>, kRowCount>;
  using Images = std::array<std::weak_ptr<ui::ImageView>, kRowCount>;
  Labels rowLabels() const;
  Images rowImages() const;
  Images marks() const;
};

}  // namespace corvane::app

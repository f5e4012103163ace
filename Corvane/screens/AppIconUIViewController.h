#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace corvane::app {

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

  std::weak_ptr<ui::Label> labelAppIcon;
  std::weak_ptr<ui::Label> labelAppIcon1, labelAppIcon2, labelAppIcon3, labelAppIcon4,
      labelAppIcon5, labelAppIcon6, labelAppIcon7, labelAppIcon8, labelAppIcon9, labelAppIcon10;
  std::weak_ptr<ui::ImageView> imageAppIcon1, imageAppIcon2, imageAppIcon3, imageAppIcon4,
      imageAppIcon5, imageAppIcon6, imageAppIcon7, imageAppIcon8, imageAppIcon9, imageAppIcon10;
  std::weak_ptr<ui::ImageView> imageSelect1, imageSelect2, imageSelect3, imageSelect4, imageSelect5,
      imageSelect6, imageSelect7, imageSelect8, imageSelect9, imageSelect10;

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

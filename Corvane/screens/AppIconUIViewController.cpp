/*
 * Lets the user pick one of ten alternate app icons. The rows, captions, pictures and marks are
 * kept as index-aligned arrays that match kIconNames. On load, captions are localized and given
 * their fonts, pictures are made round, each caption gets a tap action, and the marks are drawn. A
 * tap asks the application for that icon and redraws the marks at once. The change's completion
 * redraws them again, so the marks follow whatever icon the application reports.
 */
#include "Corvane/screens/AppIconUIViewController.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Application.h"

namespace corvane::app {

namespace {

// Caption keys for the localized strings, in the same row order as kIconNames. Index i is row i+1,
// so index 4, "Solo", captions the "AppIconSolo" row.
constexpr std::array<std::string_view, AppIconUIViewController::kRowCount> kCaptionKeys = {
    "Classic",      "Favorite",      "Xmas",      "XmasCartoon",     "Solo",
    "ClassicWhite", "FavoriteWhite", "SoloWhite", "ClassicDarkMode", "Summer"};

}  // namespace

void AppIconUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupTexts();
  fitButtonImages({btnBack});
}

AppIconUIViewController::Labels AppIconUIViewController::rowLabels() const {
  // This order must match kCaptionKeys, kIconNames, rowImages and marks, because all of them are
  // indexed together.
  return {labelAppIcon1, labelAppIcon2, labelAppIcon3, labelAppIcon4, labelAppIcon5,
          labelAppIcon6, labelAppIcon7, labelAppIcon8, labelAppIcon9, labelAppIcon10};
}

AppIconUIViewController::Images AppIconUIViewController::rowImages() const {
  return {imageAppIcon1, imageAppIcon2, imageAppIcon3, imageAppIcon4, imageAppIcon5,
          imageAppIcon6, imageAppIcon7, imageAppIcon8, imageAppIcon9, imageAppIcon10};
}

AppIconUIViewController::Images AppIconUIViewController::marks() const {
  return {imageSelect1, imageSelect2, imageSelect3, imageSelect4, imageSelect5,
          imageSelect6, imageSelect7, imageSelect8, imageSelect9, imageSelect10};
}

void AppIconUIViewController::setupTexts() {
  if (auto title = labelAppIcon.lock()) title->setText(GlobalConfig::localizedString("App Icon"));
  const Labels rows = rowLabels();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto label = rows[i].lock()) label->setText(GlobalConfig::localizedString(kCaptionKeys[i]));
  }
  // Splits the rows so the title label and the ten captions can be passed as one list of eleven.
  const auto& [r1, r2, r3, r4, r5, r6, r7, r8, r9, r10] = rows;
  setCaptionFonts({labelAppIcon, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10});
  const std::string language = PublicFunction::currentLanguageCode();
  // Only the two Chinese language codes get the second font pass.
  if (language == "zhcn" || language == "zhtw") {
    applyCaptionFonts({labelAppIcon, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10});
  }
  for (const auto& weak : rowImages()) {
    auto view = weak.lock();
    // A picture with no image is left as it is.
    if (view && view->image()) view->setImage(PublicFunction::circleImage(view->image()));
  }
  setupActions();
  // Drawn last, so the marks show the current icon as soon as the screen opens.
  updateSelectImages();
}

void AppIconUIViewController::setupActions() {
  const std::weak_ptr<AppIconUIViewController> weak =
      std::static_pointer_cast<AppIconUIViewController>(shared_from_this());
  const Labels rows = rowLabels();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto label = rows[i].lock()) {
      // Taps go on the caption, not the picture. Each action keeps its row's icon name by value
      // and holds the screen weakly.
      label->setTapAction([weak, name = kIconNames[i]] {
        if (auto self = weak.lock()) self->chooseIcon(name);
      });
    }
  }
}

void AppIconUIViewController::chooseIcon(std::string_view iconName) {
  changeAppIcon(std::string(iconName));
  playMediumImpact();
  // The change is asynchronous, so this draws the marks from the icon reported before it
  // completes. changeAppIcon's completion draws them again.
  updateSelectImages();
}

void AppIconUIViewController::changeAppIcon(std::optional<std::string> iconName) {
  auto& application = ui::Application::shared();
  if (!application.supportsAlternateIcons()) return;
  // An equal name sends no request, so no completion runs and only chooseIcon redraws.
  if (application.alternateIconName() == iconName) return;
  const std::weak_ptr<AppIconUIViewController> weak =
      std::static_pointer_cast<AppIconUIViewController>(shared_from_this());
  application.setAlternateIconName(std::move(iconName),
                                   [weak](std::optional<foundation::Error> error) {
                                     foundation::Console::print(error ? error->message : "Done");
                                     // The marks follow the icon actually set, not the one that was
                                     // asked for.
                                     if (auto self = weak.lock()) self->updateSelectImages();
                                   });
}

std::size_t AppIconUIViewController::markedRow(const std::optional<std::string>& iconName) {
  // No alternate name means the primary icon, which row 0 stands for. "AppIconSolo" gives 4, and
  // an unknown name gives 0.
  if (!iconName) return 0;
  for (std::size_t i = 0; i < kIconNames.size(); ++i) {
    if (kIconNames[i] == *iconName) return i;
  }
  return 0;
}

void AppIconUIViewController::updateSelectImages() {
  const Images all = marks();
  for (const auto& weak : all) {
    // Every mark is hidden first, so at most one shows.
    if (auto mark = weak.lock()) mark->setHidden(true);
  }
  const auto& application = ui::Application::shared();
  // Without alternate-icon support, all marks stay hidden.
  if (!application.supportsAlternateIcons()) return;
  if (auto mark = all[markedRow(application.alternateIconName())].lock()) mark->setHidden(false);
}

}  // namespace corvane::app

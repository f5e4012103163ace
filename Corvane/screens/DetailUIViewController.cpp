/*
 * Shared base of the detail screens: it drives the header across appearances and gives subclasses
 * static helpers that pair labels with localised keys, pick pad or phone fonts and fit button
 * images, each skipping outlets that have expired.
 */
#include "Corvane/screens/DetailUIViewController.h"

#include <string>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/ImageView.h"

namespace corvane::app {

void DetailUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (auto header = headerView.lock()) header->screenWillAppear();
}

void DetailUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
}

void DetailUIViewController::actionBack() {
  playMediumImpact();
  dismiss(true);
}

bool DetailUIViewController::isPad() {
  return system::DeviceModel::isPad(system::DeviceModel::current());
}

void DetailUIViewController::setCaptions(Labels labels,
                                         std::initializer_list<std::string_view> keys) {
  auto key = keys.begin();
  // Labels and keys advance together and stop at the shorter list; an expired label still uses up
  // its key, so positions never shift. With three labels and two keys, the third keeps its text.
  for (auto label = labels.begin(); label != labels.end() && key != keys.end(); ++label, ++key) {
    if (auto locked = label->lock()) locked->setText(GlobalConfig::localizedString(*key));
  }
}

void DetailUIViewController::setCaptionFonts(Labels labels, double padPointSize) {
  const bool pad = isPad();
  for (const auto& weak : labels) {
    auto label = weak.lock();
    if (!label) continue;
    // The pad size is set first so the pixel font below takes that size.
    if (pad) label->setFont(ui::Font::system(padPointSize));
    PublicFunction::setLabelPixelFont(*label);
  }
}

void DetailUIViewController::applyCaptionFonts(Labels labels, double padPointSize,
                                               double phonePointSize) {
  const double size = isPad() ? padPointSize : phonePointSize;
  for (const auto& weak : labels) {
    if (auto label = weak.lock()) {
      // A label without text is passed an empty string.
      PublicFunction::applyLabelFont(*label, label->text().value_or(std::string()), size);
    }
  }
}

void DetailUIViewController::fitButtonImages(
    std::initializer_list<std::weak_ptr<ui::Button>> buttons) {
  for (const auto& weak : buttons) {
    if (auto button = weak.lock())
      button->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
  }
}

}  // namespace corvane::app

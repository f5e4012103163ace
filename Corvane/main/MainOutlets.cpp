/*
 * Groups the numbered outlets into screen-order lists and makes the writes shared by the whole
 * screen. Each image write first locks its weak outlet and returns when the view is gone. It then
 * records the requested name in a map keyed by the view's address, so shownImageName can report it
 * later. The spinner calls reach the header's loading view through two weak links.
 */
#include "Corvane/main/MainOutlets.h"

#include "platform/ui/Image.h"

namespace corvane::app {

// The list holds copies of the weak references, so entries may already be expired and callers must
// lock each one.
std::vector<std::weak_ptr<ui::Label>> MainOutlets::forecastDateLabels() const {
  return {labelForecastDate1, labelForecastDate2, labelForecastDate3, labelForecastDate4,
          labelForecastDate5, labelForecastDate6, labelForecastDate7, labelForecastDate8,
          labelForecastDate9, labelForecastDate10};
}

std::vector<std::weak_ptr<ui::Label>> MainOutlets::forecastTempLabels() const {
  return {labelForecastTemp1, labelForecastTemp2, labelForecastTemp3, labelForecastTemp4,
          labelForecastTemp5, labelForecastTemp6, labelForecastTemp7, labelForecastTemp8,
          labelForecastTemp9, labelForecastTemp10};
}

std::vector<std::weak_ptr<ui::ImageView>> MainOutlets::forecastIcons() const {
  return {iconForecast1, iconForecast2, iconForecast3, iconForecast4, iconForecast5,
          iconForecast6, iconForecast7, iconForecast8, iconForecast9, iconForecast10};
}

std::vector<std::weak_ptr<ui::Label>> MainOutlets::hourTimeLabels() const {
  return {label24HourDate1,  label24HourDate2,  label24HourDate3,  label24HourDate4,
          label24HourDate5,  label24HourDate6,  label24HourDate7,  label24HourDate8,
          label24HourDate9,  label24HourDate10, label24HourDate11, label24HourDate12,
          label24HourDate13, label24HourDate14, label24HourDate15, label24HourDate16,
          label24HourDate17, label24HourDate18, label24HourDate19, label24HourDate20,
          label24HourDate21, label24HourDate22, label24HourDate23, label24HourDate24};
}

std::vector<std::weak_ptr<ui::Label>> MainOutlets::hourTempLabels() const {
  return {label24HourTemp1,  label24HourTemp2,  label24HourTemp3,  label24HourTemp4,
          label24HourTemp5,  label24HourTemp6,  label24HourTemp7,  label24HourTemp8,
          label24HourTemp9,  label24HourTemp10, label24HourTemp11, label24HourTemp12,
          label24HourTemp13, label24HourTemp14, label24HourTemp15, label24HourTemp16,
          label24HourTemp17, label24HourTemp18, label24HourTemp19, label24HourTemp20,
          label24HourTemp21, label24HourTemp22, label24HourTemp23, label24HourTemp24};
}

std::vector<std::weak_ptr<ui::ImageView>> MainOutlets::hourIcons() const {
  return {icon24Hour1,  icon24Hour2,  icon24Hour3,  icon24Hour4,  icon24Hour5,  icon24Hour6,
          icon24Hour7,  icon24Hour8,  icon24Hour9,  icon24Hour10, icon24Hour11, icon24Hour12,
          icon24Hour13, icon24Hour14, icon24Hour15, icon24Hour16, icon24Hour17, icon24Hour18,
          icon24Hour19, icon24Hour20, icon24Hour21, icon24Hour22, icon24Hour23, icon24Hour24};
}

void MainOutlets::setImage(const std::weak_ptr<ui::ImageView>& view, std::string_view name) {
  auto imageView = view.lock();
  if (!imageView) return;
  imageView->setImage(ui::Image::named(name));
  // Image views and buttons share one map keyed by the view's address. A later call on the same
  // view overwrites the name.
  imageNames_[imageView.get()] = std::string(name);
}

void MainOutlets::setButtonImage(const std::weak_ptr<ui::Button>& button, std::string_view name) {
  auto target = button.lock();
  if (!target) return;
  // Only the normal control state receives the image.
  target->setImage(ui::Image::named(name), ui::ControlState::normal);
  imageNames_[target.get()] = std::string(name);
}

std::string MainOutlets::shownImageName(const ui::View& view) const {
  auto found = imageNames_.find(&view);
  // The lookup is by the address of the given view, and the stored name is returned as a copy.
  return found == imageNames_.end() ? std::string() : found->second;
}

void MainOutlets::startSpinner() const {
  // The header and its spinner are both weak; if either is gone, the call does nothing.
  if (auto header = headerView.lock()) {
    if (auto spinner = header->loading.lock()) spinner->startAnimating();
  }
}

void MainOutlets::stopSpinner() const {
  if (auto header = headerView.lock()) {
    if (auto spinner = header->loading.lock()) spinner->stopAnimating();
  }
}

}  // namespace corvane::app

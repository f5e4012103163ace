/*
 * Writes a computed WeatherPresentation, an air-quality reading, the refresh time and the cached
 * app-group snapshot into the main screen's outlets. It also reads the location labels back for a
 * refresh. Each method first locks the weakly held MainOutlets and does nothing if the screen is
 * gone. Each outlet is then locked on its own, so an unconnected one is skipped while the rest are
 * still filled. isPad_, fixed at construction, picks the font sizes given to applyLabelFont.
 * Indicators on the UV and air-quality scales are moved by placeIndicator, which takes its x from
 * scaleIndicatorX.
 */
#include "Corvane/main/WeatherDisplay.h"

#include <optional>
#include <string>

#include "Corvane/foundation/AppGroupUtility.h"
#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/NumberText.h"
#include "platform/foundation/DateFormatter.h"

namespace corvane::app {

namespace {

// Moves an indicator along its scale to `value` of `maximum`.
void placeIndicator(const std::weak_ptr<ui::Label>& indicatorOutlet,
                    const std::weak_ptr<ui::View>& scaleOutlet, double maximum, double value) {
  // Both views must still exist; if either has been released, the indicator stays where it was.
  auto indicator = indicatorOutlet.lock();
  auto scale = scaleOutlet.lock();
  if (!indicator || !scale) return;
  // Only origin.x is changed, so the indicator keeps its y, width and height.
  ui::Rect frame = indicator->frame();
  // Example: a scale at x 20 and 240 wide, maximum 12, value 6 and an indicator 10 wide give 20 +
  // 240 / 12 × 6 − 5 = 135, which centres the indicator on the value.
  frame.origin.x =
      scaleIndicatorX(scale->frame().x(), scale->frame().width(), maximum, value, frame.width());
  indicator->setFrame(frame);
}

}  // namespace

void WeatherDisplay::showUnit(UnitSystem unit) {
  if (auto outlets = outlets_.lock())
    outlets->setButtonImage(outlets->btnTempUnit, unitIconName(unit));
}

void WeatherDisplay::showWeather(const WeatherPresentation& shown) {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  MainOutlets& o = *outlets;
  // Wind, pressure and forecast weekday labels share this size, 26 on a pad and 13 otherwise. The
  // current-weather label uses its own 46 or 26.
  const double detailSize = isPad_ ? 26 : 13;
  if (auto label = o.labelCurrentWeather.lock()) {
    label->setText(shown.currentWeather);
    PublicFunction::applyLabelFont(*label, shown.currentWeather, isPad_ ? 46 : 26);
  }
  o.setImage(o.iconCurrentTemperature, shown.iconName);
  if (auto label = o.labelHumidity.lock()) label->setText(shown.humidity);
  if (auto label = o.labelTemperatureRange.lock()) label->setText(shown.temperatureRange);
  if (auto label = o.labelFeelslike.lock()) label->setText(shown.feelslike);
  o.setImage(o.imageTempIcon, shown.seasonalImage);
  if (auto label = o.labelWind.lock()) {
    label->setText(shown.wind);
    PublicFunction::applyLabelFont(*label, shown.wind, detailSize);
  }
  if (auto label = o.labelTemperature.lock()) label->setText(shown.temperature);
  if (auto label = o.labelUVMore.lock()) {
    // labelUVMore carries the pressure text and is sized like the wind label.
    label->setText(shown.pressure);
    PublicFunction::applyLabelFont(*label, shown.pressure, detailSize);
  }
  if (auto label = o.labelUVNumber.lock()) label->setText(shown.uvNumber);
  // The UV scale runs from 0 to 12. The integer index is converted to double for the position.
  placeIndicator(o.labelUVIndicator, o.viewUVDescription, 12, static_cast<double>(shown.uvIndex));
  if (auto label = o.labelRain.lock()) label->setText(shown.rain);

  // The sunrise view is unhidden on every answer. Each forecast label collection is then fetched
  // once per call.
  if (auto view = o.viewSunrise.lock()) view->setHidden(false);
  const auto dates = o.forecastDateLabels();
  const auto temps = o.forecastTempLabels();
  const auto icons = o.forecastIcons();
  // Fills only as many rows as both the ten daily rows and the screen's date labels allow. The
  // temperature and icon collections are indexed with the same i, so they must be at least as long
  // as the date labels.
  for (std::size_t i = 0; i < shown.daily.size() && i < dates.size(); ++i) {
    const DailyForecastRow& row = shown.daily[i];
    if (auto label = dates[i].lock()) {
      label->setText(row.weekday);
      PublicFunction::applyLabelFont(*label, row.weekday, detailSize);
    }
    if (auto label = temps[i].lock()) label->setText(row.temperatures);
    o.setImage(icons[i], row.iconName);
    // The icon's accessibility identifier holds the service's phrase, not the icon name.
    if (auto view = icons[i].lock()) view->setAccessibilityIdentifier(row.phrase);
  }
  const auto hourTemps = o.hourTempLabels();
  const auto hourTimes = o.hourTimeLabels();
  const auto hourImages = o.hourIcons();
  // Bounded by the hour temperature labels; the time and icon collections are indexed alongside
  // them with the same i.
  for (std::size_t i = 0; i < shown.hourly.size() && i < hourTemps.size(); ++i) {
    const HourlyForecastColumn& column = shown.hourly[i];
    if (auto label = hourTemps[i].lock()) label->setText(column.temperature);
    if (auto label = hourTimes[i].lock()) label->setText(column.time);
    o.setImage(hourImages[i], column.iconName);
    if (auto view = hourImages[i].lock()) view->setAccessibilityIdentifier(column.phrase);
  }
}

void WeatherDisplay::showAirQuality(const AirQualityReading& reading, std::int64_t index) {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  // Three labels take the title derived from the index, the bare number, and the pollutant line of
  // the reading. The indicator is then placed on a scale that ends at kAirQualityScaleMaximum.
  if (auto label = outlets->labelAQI.lock()) label->setText(airQualityTitle(index));
  if (auto label = outlets->labelAQI3.lock()) label->setText(shared::integerText(index));
  if (auto label = outlets->labelAQI2.lock()) label->setText(pollutantText(reading));
  placeIndicator(outlets->labelAQIIndicator, outlets->viewAQIDescription, kAirQualityScaleMaximum,
                 static_cast<double>(index));
}

void WeatherDisplay::showRefreshTime(double now) {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  if (auto label = outlets->labelLongTime.lock()) {
    // The formatter is built on every call with a fixed pattern, locale and zone, so the text does
    // not follow the device's settings. A `now` of 0 reads "1970-01-01 08:00".
    foundation::DateFormatter formatter("yyyy-MM-dd HH:mm", "zh_Hans", "Asia/Shanghai");
    formatter.setCalendarIdentifier("gregorian");
    label->setText(formatter.string(now));
  }
}

void WeatherDisplay::showCachedWeather() {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  MainOutlets& o = *outlets;
  // The default-constructed AppGroupUtility supplies the stored values as optionals. An absent one
  // becomes "" through `text`.
  const AppGroupUtility snapshot;
  auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
  if (auto label = o.labelTemperature.lock()) label->setText(text(snapshot.temperatureNumber));
  if (auto label = o.labelRain.lock()) label->setText(text(snapshot.rain));
  if (auto label = o.labelHumidity.lock()) label->setText(text(snapshot.humidity));
  if (auto label = o.labelTemperatureRange.lock()) label->setText(text(snapshot.temperatureRange));
  if (auto label = o.labelCurrentWeather.lock()) {
    label->setText(text(snapshot.currentWeatherDescription));
    PublicFunction::applyLabelFont(*label, text(snapshot.currentWeatherDescription),
                                   isPad_ ? 46 : 26);
  }
  if (auto label = o.labelWind.lock()) {
    label->setText(text(snapshot.wind));
    // 13 on every device, unlike the live answer (26 on a pad): the cached view keeps it.
    PublicFunction::applyLabelFont(*label, text(snapshot.wind), 13);
  }
  const std::string icon = text(snapshot.currentWeatherIcon);
  // An empty or absent icon name shows the "blank" image instead.
  o.setImage(o.iconCurrentTemperature, icon.empty() ? "blank" : icon);
  // The unit button follows the stored unit name, not the current setting, so it matches the
  // cached figures.
  o.setButtonImage(o.btnTempUnit, unitIconNameForSnapshot(text(snapshot.temperatureUint)));
}

RefreshPlace WeatherDisplay::shownPlace(double latitude, double longitude) const {
  RefreshPlace place;
  place.latitude = latitude;
  place.longitude = longitude;
  auto outlets = outlets_.lock();
  if (!outlets) return place;
  // A label without text gives "", so a place is always returned. The coordinates come from the
  // arguments, whatever the labels hold.
  if (auto label = outlets->labelCurrentLocation.lock()) place.title = label->text().value_or("");
  if (auto label = outlets->labelCurrentLocationSubtitle.lock())
    place.subtitle = label->text().value_or("");
  return place;
}

// Spinner calls are forwarded to the outlets and do nothing once the screen is gone.
void WeatherDisplay::startSpinner() const {
  if (auto outlets = outlets_.lock()) outlets->startSpinner();
}

void WeatherDisplay::stopSpinner() const {
  if (auto outlets = outlets_.lock()) outlets->stopSpinner();
}

}  // namespace corvane::app

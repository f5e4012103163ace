// The Today screen's own fetch: token, weather, air quality and its second source.

#include <cmath>
#include <cstdint>
#include <string>

#include "CorvaneShared/AirQualityAnswer.h"
#include "CorvaneShared/NumberText.h"
#include "CorvaneShared/WeatherUnits.h"
#include "CorvaneWidget/GlobalConfig.h"
#include "CorvaneWidget/Outlet.h"
#include "CorvaneWidget/PublicFunction.h"
#include "CorvaneWidget/TodayViewController.h"
#include "platform/foundation/Console.h"
#include "platform/ui/Image.h"

namespace corvane::today {
namespace {

using foundation::Console;
using foundation::Result;
using shared::roundedText;
using shared::ServiceSession;
using shared::ServiceStep;

// A coordinate the cache holds: "" reads as 0, and 0, text that is no number or a number
// beyond `limit` degrees either way (or not finite) sends nothing.
std::optional<double> usableCoordinate(const std::optional<std::string>& text, double limit) {
  const std::string value = text.value_or("");
  if (value.empty()) return std::nullopt;
  auto number = PublicFunction::decimalNumber(value);
  if (!number || *number == 0 || !(std::fabs(*number) <= limit)) return std::nullopt;
  return number;
}

}  // namespace

std::shared_ptr<ServiceSession> TodayViewController::makeSession(const Dependencies& dependencies) {
  ServiceSession::Options options;
  options.http = dependencies.http;
  options.decrypt = dependencies.decrypt;
  options.weatherTimeoutSeconds = kWeatherTimeoutSeconds;
  options.airQualityTimeoutSeconds = kAirQualityTimeoutSeconds;
  options.airQualityFallbackTimeoutSeconds = kAirQualityFallbackTimeoutSeconds;
  options.tokenDefaultsKey = std::string(GlobalConfig::accessTokenKey);
  // The client's description names the failure, never the URL (which holds the secret) nor a
  // header.
  options.printFailure = [](ServiceStep step, const foundation::Error& error) {
    if (step == ServiceStep::airQuality) Console::print("InitAirQuality error");
    if (step == ServiceStep::airQualityFallback) Console::print("InitAirQuality2 error");
    Console::print(error.message);
  };
  options.printDecrypt = [](ServiceStep step, bool decrypted) {
    if (step == ServiceStep::airQualityFallback) {
      Console::print(std::string("InitAirQuality2 decrypt:") + (decrypted ? "true" : "false"));
    }
  };
  return ServiceSession::make(std::move(options));
}

// ---- Token --------------------------------------------------------------------------------

void TodayViewController::requestToken() {
  auto weak = weakSelf();
  session_->postTokenRequest([weak](Result<json::Value> answer) {
    if (auto self = weak.lock()) self->handleTokenResponse(answer);
  });
}

void TodayViewController::handleTokenResponse(const Result<json::Value>& answer) {
  session_->takeToken(answer);
  requestWeather();
}

// ---- Weather ------------------------------------------------------------------------------

void TodayViewController::requestWeather() {
  const auto latitude = usableCoordinate(settingUtility_.latitude, 90);
  const auto longitude = usableCoordinate(settingUtility_.longitude, 180);
  if (!latitude || !longitude) return;
  auto weak = weakSelf();
  const std::uint64_t request = weatherRequests_.begin();
  session_->request(ServiceStep::weather, *latitude, *longitude,
                    [weak, request](Result<std::string> answer) {
                      auto self = weak.lock();
                      if (!self) return;
                      // An older request answered last would put older weather on screen and
                      // in the cache.
                      if (!self->weatherRequests_.finish(request)) {
                        Console::print("weather dropped: a newer request was made");
                        return;
                      }
                      self->handleWeatherResponse(answer);
                    });
  requestAirQuality(*latitude, *longitude);
}

std::string TodayViewController::beaufortName(std::string_view unit, double speed) {
  const int force = shared::beaufortForce(shared::unitSystemNamed(unit), speed);
  return GlobalConfig::beaufortNames()[static_cast<std::size_t>(force)];
}

void TodayViewController::handleWeatherResponse(const Result<std::string>& answer) {
  auto& cache = settingUtility_;
  const std::string unit = cache.temperatureUint == "imperial" ? "imperial" : "metric";
  // A failure, an answer that does not decrypt or holds no current weather leaves the labels
  // and the cache as they were: zeros made up from it are no weather.
  const auto weather = session_->readWeather(answer, shared::unitSystemNamed(unit));
  if (!weather) return;
  const shared::WeatherRecord& record = weather->record;
  const shared::CurrentConditions& current = record.current;
  const shared::MeasuredValues& measured = current.in(shared::unitSystemNamed(unit));
  with(imageCurrentTemperatureUint, [&](ui::ImageView& view) {
    view.setImage(ui::Image::named(unit == "imperial" ? "031-fahrenheit" : "031-celsius"));
  });

  const std::string icon = PublicFunction::weatherIconName(current.phrase);
  with(imageCurrentCurrentWeatherIcon,
       [&](ui::ImageView& view) { view.setImage(ui::Image::named(icon)); });

  const std::string humidity = roundedText(current.humidity) + " %";
  const std::string range = roundedText(measured.minTemp) + " ~ " + roundedText(measured.maxTemp);
  const double speed = measured.windSpeed;
  const std::string language = PublicFunction::currentLanguageCode();
  // The Chinese wording names the force, from the speed as measured (not rounded).
  const std::string wind = language == "zhcn" || language == "zhtw"
                               ? beaufortName(unit, speed)
                               : current.windDirection + " " + roundedText(speed);
  const std::string temperature = roundedText(measured.temp);
  with(labelHumidity, [&](ui::Label& label) { label.setText(humidity); });
  with(labelTemperatureRange, [&](ui::Label& label) { label.setText(range); });
  with(labelWind, [&](ui::Label& label) {
    label.setText(wind);
    PublicFunction::applyLabelFont(label, wind, 13);
  });
  with(labelTemperature, [&](ui::Label& label) { label.setText(temperature); });

  if (record.hours.empty()) return;  // the labels stay; the cache keeps its last save

  const std::string rain = shared::integerText(record.hour(0).chanceOfRain) + " % + " +
                           shared::decimalText(measured.precipTotal);
  with(labelRain, [&](ui::Label& label) { label.setText(rain); });

  for (int row = 1; row <= 6; ++row) {
    fillForecastRow(row, record.day(static_cast<std::size_t>(row)), unit);
  }

  const auto dates = forecastDateLabels();
  const auto temps = forecastTempLabels();
  for (std::size_t i = 0; i < SettingUtility::kRowCount; ++i) {
    with(dates[i], [&](ui::Label& label) { cache.dayForecastDate[i] = label.text(); });
    with(temps[i], [&](ui::Label& label) { cache.dayForecastTemp[i] = label.text(); });
    cache.dayForecastIcon[i] = iconPhrases_[i];
  }
  cache.temperatureNumber = temperature;
  cache.rain = rain;
  cache.humidity = humidity;
  cache.temperatureRange = range;
  cache.currentWeatherIcon = icon;
  cache.temperatureUint = unit;
  cache.wind = wind;
  cache.saveSettings();
}

void TodayViewController::fillForecastRow(int row, const shared::DayForecast& day,
                                          std::string_view unit) {
  const auto index = static_cast<std::size_t>(row - 1);
  if (!day.weekday.empty()) {
    with(forecastDateLabels()[index], [&](ui::Label& label) {
      const std::string name = PublicFunction::weekdayShortName(day.weekday);
      label.setText(name);
      PublicFunction::applyLabelFont(label, name, 13);
    });
  }
  const shared::DayForecast::Range& range = day.in(shared::unitSystemNamed(unit));
  with(forecastTempLabels()[index], [&](ui::Label& label) {
    label.setText(roundedText(range.minTemp) + "~" + roundedText(range.maxTemp));
  });
  const std::string& phrase = day.dayPhrase;
  if (!phrase.empty()) {
    // The phrase goes with this row's picture (not with the shared image object), so each
    // row caches its own phrase even when two rows show the same picture.
    with(forecastIcons()[index], [&](ui::ImageView& view) {
      view.setImage(ui::Image::named(PublicFunction::weatherIconName(phrase)));
      iconPhrases_[index] = phrase;
    });
  }
}

// ---- Air quality --------------------------------------------------------------------------

void TodayViewController::requestAirQuality(double latitude, double longitude) {
  auto weak = weakSelf();
  const std::uint64_t request = airQualityRequests_.begin();
  session_->request(ServiceStep::airQuality, latitude, longitude,
                    [weak, request, latitude, longitude](Result<std::string> answer) {
                      auto self = weak.lock();
                      if (self && self->airQualityRequests_.isNewest(request)) {
                        self->handleAirQualityResponse(answer, latitude, longitude);
                      }
                    });
}

void TodayViewController::handleAirQualityResponse(const Result<std::string>& answer,
                                                   double latitude, double longitude) {
  // Anything but a usable reading turns to the second source: a failure, an answer that does
  // not decrypt or holds no air-quality document, a "mock" source, an index of 0.
  const shared::AirQualityReading reading =
      session_->readAirQuality(ServiceStep::airQuality, answer)
          .value_or(shared::AirQualityReading{});
  if (shared::firstSourceOutcome(reading) != shared::FirstSourceOutcome::show) {
    requestAirQualityFallback(latitude, longitude);
    return;
  }
  showAirQuality(reading.index, reading.pm25);
}

void TodayViewController::requestAirQualityFallback(double latitude, double longitude) {
  auto weak = weakSelf();
  // The second source answers for the first source's request it stands in for.
  const std::uint64_t request = airQualityRequests_.newest();
  session_->request(ServiceStep::airQualityFallback, latitude, longitude,
                    [weak, request](Result<std::string> answer) {
                      auto self = weak.lock();
                      if (self && self->airQualityRequests_.isNewest(request)) {
                        self->handleAirQualityFallbackResponse(answer);
                      }
                    });
}

void TodayViewController::handleAirQualityFallbackResponse(const Result<std::string>& answer) {
  const auto reading = session_->readAirQuality(ServiceStep::airQualityFallback, answer);
  if (!reading) return;  // the label and the cache keep what they hold
  Console::print("InitAirQuality2 success");
  // The widget shows this source's index lowered by a draw of 1 to 5, while it stays above 0.
  const int draw = static_cast<int>(dependencies_.random() % 5) + 1;
  showAirQuality(shared::loweredSecondSourceIndex(reading->index, draw), reading->pm25);
}

void TodayViewController::showAirQuality(std::int64_t index, std::int64_t amount) {
  const std::string text =
      "AQI~" + shared::integerText(index) + "  PM2.5~" + shared::integerText(amount);
  with(labelAQI, [&](ui::Label& label) { label.setText(text); });
  settingUtility_.airAQI = text;
  settingUtility_.saveSettings();
}

}  // namespace corvane::today

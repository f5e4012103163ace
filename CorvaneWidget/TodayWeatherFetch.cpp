// The Today screen's own fetch: token, weather, air quality and its second source.

#include <cstdint>

#include "CorvaneShared/NumberText.h"
#include "CorvaneWidget/GlobalConfig.h"
#include "CorvaneWidget/PublicFunction.h"
#include "CorvaneWidget/TodayViewController.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"

namespace corvane::today {
namespace {

using foundation::Console;
using foundation::Result;
using shared::roundedText;

// A failed request's line: the client's description names the failure, never the URL (which
// holds the secret) nor a header.
void printError(const foundation::Error& error) {
  Console::print(error.message);
}

template <class V, class F>
void with(const std::weak_ptr<V>& outlet, F&& use) {
  if (auto view = outlet.lock()) use(*view);
}

// A coordinate the cache holds: "" reads as 0, and 0 or text that is no number sends nothing.
std::optional<double> usableCoordinate(const std::optional<std::string>& text) {
  const std::string value = text.value_or("");
  if (value.empty()) return std::nullopt;
  auto number = PublicFunction::decimalNumber(value);
  if (!number || *number == 0) return std::nullopt;
  return number;
}

}  // namespace

net::HttpRequest TodayViewController::dataRequest(std::string url, double timeoutSeconds) const {
  auto request = net::HttpRequest::get(std::move(url)).withTimeout(timeoutSeconds);
  request.withHeader("Authorization", "Bearer " + accessToken_);
  return request;
}

// ---- Token --------------------------------------------------------------------------------

void TodayViewController::requestToken() {
  auto weak = weakSelf();
  dependencies_.http->postJson(GlobalConfig::tokenURL(), [weak](Result<json::Value> answer) {
    if (auto self = weak.lock()) self->handleTokenResponse(answer);
  });
}

void TodayViewController::handleTokenResponse(const Result<json::Value>& answer) {
  if (!answer.ok()) {
    printError(answer.error());
  } else {
    std::string token = (*answer)["access_token"].asText();
    if (!token.empty()) {
      accessToken_ = std::move(token);
      foundation::UserDefaults::standard()->set(GlobalConfig::accessTokenKey, accessToken_);
    }
  }
  requestWeather();
}

// ---- Weather ------------------------------------------------------------------------------

void TodayViewController::requestWeather() {
  const auto latitude = usableCoordinate(settingUtility_.latitude);
  const auto longitude = usableCoordinate(settingUtility_.longitude);
  if (!latitude || !longitude) return;
  auto weak = weakSelf();
  dependencies_.http->requestText(
      dataRequest(GlobalConfig::weatherURL(*latitude, *longitude), kWeatherTimeoutSeconds),
      [weak](Result<std::string> answer) {
        if (auto self = weak.lock()) self->handleWeatherResponse(answer);
      });
  requestAirQuality(*latitude, *longitude);
}

std::string TodayViewController::beaufortName(std::string_view unit, double speed) {
  static constexpr double kLowerLimits[] = {1, 6, 12, 20, 29, 39, 50, 62, 75, 89, 103, 118};
  const double kmh = unit == "imperial" ? speed * 1.609344 : speed;
  std::size_t force = 0;
  while (force < std::size(kLowerLimits) && kmh >= kLowerLimits[force]) ++force;
  return GlobalConfig::beaufortNames()[force];
}

void TodayViewController::handleWeatherResponse(const Result<std::string>& answer) {
  if (!answer.ok()) {
    printError(answer.error());
    return;
  }
  const std::string text = PublicFunction::decryptResponse(*answer);
  if (text.empty()) return;
  const json::Value document = json::parse(text);

  auto& cache = settingUtility_;
  const json::Value observation = document["conditionsshort"]["observation"];
  const std::string unit = cache.temperatureUint == "imperial" ? "imperial" : "metric";
  const json::Value measured = observation[unit];
  with(imageCurrentTemperatureUint, [&](ui::ImageView& view) {
    view.setImage(ui::Image::named(unit == "imperial" ? "031-fahrenheit" : "031-celsius"));
  });

  const std::string icon = PublicFunction::weatherIconName(observation["wx_phrase"].asText());
  with(imageCurrentCurrentWeatherIcon,
       [&](ui::ImageView& view) { view.setImage(ui::Image::named(icon)); });

  const std::string humidity = roundedText(observation["rh"].asDouble()) + " %";
  const std::string range = roundedText(measured["min_temp"].asDouble()) + " ~ " +
                            roundedText(measured["max_temp"].asDouble());
  const double speed = measured["wspd"].asDouble();
  const std::string language = PublicFunction::currentLanguageCode();
  // The Chinese wording names the force, from the speed as measured (not rounded).
  const std::string wind = language == "zhcn" || language == "zhtw"
                               ? beaufortName(unit, speed)
                               : observation["wdir_cardinal"].asText() + " " + roundedText(speed);
  const std::string temperature = roundedText(measured["temp"].asDouble());
  with(labelHumidity, [&](ui::Label& label) { label.setText(humidity); });
  with(labelTemperatureRange, [&](ui::Label& label) { label.setText(range); });
  with(labelWind, [&](ui::Label& label) {
    label.setText(wind);
    PublicFunction::applyLabelFont(label, wind, 13);
  });
  with(labelTemperature, [&](ui::Label& label) { label.setText(temperature); });

  const json::Value hourly = document["fcsthourly24short"]["forecasts"];
  if (hourly.size() == 0) return;  // the labels stay; the cache keeps its last save

  const std::string rain = shared::integerText(hourly[0]["pop"].asInt64()) + " % + " +
                           shared::decimalText(measured["precip_total"].asDouble());
  with(labelRain, [&](ui::Label& label) { label.setText(rain); });

  const json::Value daily = document["fcstdaily10short"]["forecasts"];
  for (int row = 1; row <= 6; ++row) fillForecastRow(row, daily[row], unit);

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

void TodayViewController::fillForecastRow(int row, const json::Value& item, std::string_view unit) {
  const auto index = static_cast<std::size_t>(row - 1);
  const std::string weekday = item["dow"].asText();
  if (!weekday.empty()) {
    with(forecastDateLabels()[index], [&](ui::Label& label) {
      const std::string name = PublicFunction::weekdayShortName(weekday);
      label.setText(name);
      PublicFunction::applyLabelFont(label, name, 13);
    });
  }
  const json::Value measured = item[unit];
  with(forecastTempLabels()[index], [&](ui::Label& label) {
    label.setText(roundedText(measured["min_temp"].asDouble()) + "~" +
                  roundedText(measured["max_temp"].asDouble()));
  });
  const std::string phrase = item["day"]["phrase_32char"].asText();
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
  dependencies_.http->requestText(
      dataRequest(GlobalConfig::airQualityURL(latitude, longitude), kAirQualityTimeoutSeconds),
      [weak, latitude, longitude](Result<std::string> answer) {
        if (auto self = weak.lock()) self->handleAirQualityResponse(answer, latitude, longitude);
      });
}

void TodayViewController::handleAirQualityResponse(const Result<std::string>& answer,
                                                   double latitude, double longitude) {
  if (!answer.ok()) {
    Console::print("InitAirQuality error");
    printError(answer.error());
    requestAirQualityFallback(latitude, longitude);
    return;
  }
  const std::string text = PublicFunction::decryptResponse(*answer);
  if (text.empty()) {
    requestAirQualityFallback(latitude, longitude);
    return;
  }
  const json::Value item = json::parse(text)["globalairquality"][0];
  const std::int64_t index = item["air_quality_idx"].asInt64();
  if (item["source"].asText() == "mock" || index == 0) {
    requestAirQualityFallback(latitude, longitude);
    return;
  }
  showAirQuality(index, item["pollutants"][0]["pollutant_amount"].asInt64());
}

void TodayViewController::requestAirQualityFallback(double latitude, double longitude) {
  auto weak = weakSelf();
  dependencies_.http->requestText(
      dataRequest(GlobalConfig::airQualityFallbackURL(latitude, longitude),
                  kAirQualityFallbackTimeoutSeconds),
      [weak](Result<std::string> answer) {
        if (auto self = weak.lock()) self->handleAirQualityFallbackResponse(answer);
      });
}

void TodayViewController::handleAirQualityFallbackResponse(const Result<std::string>& answer) {
  if (!answer.ok()) {
    Console::print("InitAirQuality2 error");
    printError(answer.error());
    return;
  }
  const std::string text = PublicFunction::decryptResponse(*answer);
  Console::print(std::string("InitAirQuality2 decrypt:") + (text.empty() ? "false" : "true"));
  if (text.empty()) return;
  const json::Value document = json::parse(text);
  Console::print("InitAirQuality2 success");
  const std::int64_t raw = document["data"]["aqi"].asInt64();
  // The widget shows this source's index lowered by a draw of 1 to 5, while it stays above 0.
  const std::int64_t draw = static_cast<std::int64_t>(dependencies_.random() % 5) + 1;
  const std::int64_t shown = raw - draw > 0 ? raw - draw : raw;
  showAirQuality(shown, document["data"]["iaqi"]["pm25"]["v"].asInt64());
}

void TodayViewController::showAirQuality(std::int64_t index, std::int64_t amount) {
  const std::string text =
      "AQI~" + shared::integerText(index) + "  PM2.5~" + shared::integerText(amount);
  with(labelAQI, [&](ui::Label& label) { label.setText(text); });
  settingUtility_.airAQI = text;
  settingUtility_.saveSettings();
}

}  // namespace corvane::today

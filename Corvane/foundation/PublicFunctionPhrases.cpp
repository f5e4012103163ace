/*
 * Passes icon and phrase lookups straight to the shared weather-phrase tables, and turns an
 * English weekday into the localised short name the global configuration holds.
 */
#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/WeatherPhrases.h"

namespace corvane::app {

std::string PublicFunction::weatherIconName(std::string_view phrase) {
  return std::string(shared::weatherIconName(phrase));
}

std::string PublicFunction::localizedWeatherPhrase(std::string_view phrase) {
  return shared::localizedWeatherPhrase(phrase);
}

std::string PublicFunction::weekdayShortName(std::string_view englishWeekday) {
  // The shared key decides the day; a key other than "Mon" through "Sun" falls through to empty
  // text.
  const std::string_view key = shared::weekdayKey(englishWeekday);
  if (key == "Mon") return GlobalConfig::weekdayMon();
  if (key == "Tue") return GlobalConfig::weekdayTue();
  if (key == "Wed") return GlobalConfig::weekdayWed();
  if (key == "Thu") return GlobalConfig::weekdayThu();
  if (key == "Fri") return GlobalConfig::weekdayFri();
  if (key == "Sat") return GlobalConfig::weekdaySat();
  if (key == "Sun") return GlobalConfig::weekdaySun();
  return {};
}

}  // namespace corvane::app

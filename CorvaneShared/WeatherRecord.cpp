/*
 * Reads a parsed weather document into a WeatherRecord: the current conditions from
 * "conditionsshort"."observation", and the hours and days from the two forecast products'
 * "forecasts" lists. Small helpers each read one part by the member names declared at the top.
 * Every value goes through asDouble, asInt64 or asText, which apply the reading rules, so an
 * absent member reads as empty or 0 and reading goes on. The checked overload first tests the
 * current temperature for one unit, then hands the document to the unchecked reader. readText also
 * bounds every text by bytes and by whole characters.
 */
#include "CorvaneShared/WeatherRecord.h"

#include <algorithm>
#include <string_view>

#include "platform/foundation/Graphemes.h"

namespace corvane::shared {

using foundation::ErrorKind;
using foundation::makeError;

// The member names of the weather document, and nowhere else.
namespace {

// The top-level product names. kConditions and kObservation also form the path that the checked
// reader names in its messages.
constexpr std::string_view kConditions = "conditionsshort";
constexpr std::string_view kObservation = "observation";
constexpr std::string_view kHourly = "fcsthourly24short";
constexpr std::string_view kDaily = "fcstdaily10short";
constexpr std::string_view kForecasts = "forecasts";

constexpr std::string_view kPhrase = "wx_phrase";
constexpr std::string_view kHumidity = "rh";
constexpr std::string_view kWindDirection = "wdir_cardinal";
constexpr std::string_view kUVIndex = "uv_index";
constexpr std::string_view kPressureTendency = "pressure_tend";

constexpr std::string_view kTemp = "temp";
constexpr std::string_view kMinTemp = "min_temp";
constexpr std::string_view kMaxTemp = "max_temp";
constexpr std::string_view kFeelsLike = "feels_like";
constexpr std::string_view kWindSpeed = "wspd";
constexpr std::string_view kPrecipTotal = "precip_total";

constexpr std::string_view kValidSeconds = "fcst_valid";
constexpr std::string_view kValidLocal = "fcst_valid_local";
constexpr std::string_view kItemPhrase = "phrase_32char";
constexpr std::string_view kChanceOfRain = "pop";

constexpr std::string_view kWeekday = "dow";
constexpr std::string_view kDayPart = "day";
constexpr std::string_view kSunrise = "sunrise";
constexpr std::string_view kSunset = "sunset";
constexpr std::string_view kMoonrise = "moonrise";
constexpr std::string_view kMoonset = "moonset";
constexpr std::string_view kMoonPhase = "moon_phase";

// Every numeric member is read through number or integer, so a change to how numbers are read is
// made here alone.
double number(const json::Value& value) {
  return value.asDouble();
}

std::int64_t integer(const json::Value& value) {
  return value.asInt64();
}

// Reads one unit's sub-object; currentConditions calls it once for "metric" and once for
// "imperial".
MeasuredValues measured(const json::Value& values) {
  MeasuredValues read;
  read.temp = number(values[kTemp]);
  read.minTemp = number(values[kMinTemp]);
  read.maxTemp = number(values[kMaxTemp]);
  read.feelsLike = number(values[kFeelsLike]);
  read.windSpeed = number(values[kWindSpeed]);
  read.precipTotal = number(values[kPrecipTotal]);
  return read;
}

CurrentConditions currentConditions(const json::Value& observation) {
  CurrentConditions read;
  read.phrase = readText(observation[kPhrase]);
  read.humidity = number(observation[kHumidity]);
  read.windDirection = readText(observation[kWindDirection]);
  read.uvIndex = integer(observation[kUVIndex]);
  read.pressureTendency = integer(observation[kPressureTendency]);
  // The sub-objects are found by unitSystemName, so the document's member names must match those
  // names exactly.
  read.metric = measured(observation[unitSystemName(UnitSystem::metric)]);
  read.imperial = measured(observation[unitSystemName(UnitSystem::imperial)]);
  return read;
}

HourForecast hourForecast(const json::Value& item) {
  HourForecast read;
  read.validSeconds = integer(item[kValidSeconds]);
  read.validLocal = readText(item[kValidLocal]);
  read.phrase = readText(item[kItemPhrase]);
  read.chanceOfRain = integer(item[kChanceOfRain]);
  // Each hour keeps only the temperature from its unit objects, for example
  // item["metric"]["temp"].
  read.tempMetric = number(item[unitSystemName(UnitSystem::metric)][kTemp]);
  read.tempImperial = number(item[unitSystemName(UnitSystem::imperial)][kTemp]);
  return read;
}

DayForecast::Range range(const json::Value& values) {
  return {number(values[kMinTemp]), number(values[kMaxTemp])};
}

DayForecast dayForecast(const json::Value& item) {
  DayForecast read;
  read.weekday = readText(item[kWeekday]);
  read.validLocal = readText(item[kValidLocal]);
  // The day's phrase sits one level down, inside the "day" object.
  read.dayPhrase = readText(item[kDayPart][kItemPhrase]);
  read.sunrise = readText(item[kSunrise]);
  read.sunset = readText(item[kSunset]);
  read.moonrise = readText(item[kMoonrise]);
  read.moonset = readText(item[kMoonset]);
  read.moonPhase = readText(item[kMoonPhase]);
  read.metric = range(item[unitSystemName(UnitSystem::metric)]);
  read.imperial = range(item[unitSystemName(UnitSystem::imperial)]);
  return read;
}

// The first `most` items of the product's "forecasts" list, each read by `read`; none when it
// is no list. Items past `most` are never looked at.
template <class Item, class Read>
std::vector<Item> forecasts(const json::Value& document, std::string_view product, std::size_t most,
                            Read read) {
  // A member that is absent, null or an object gives an empty vector, not an error.
  const json::Value list = document[product][kForecasts];
  std::vector<Item> items;
  if (!list.isArray()) return items;
  // Example: 48 hourly items with most = 24 read 24 items; 5 items read 5.
  const std::size_t count = std::min(list.size(), most);
  items.reserve(count);
  // Items are read in document order, so index 0 of the days stays today.
  for (std::size_t i = 0; i < count; ++i) items.push_back(read(list[i]));
  return items;
}

// Used only for a "temp" that is present and is null, a list or an object, so "null" covers the
// one case left.
std::string_view kindOf(const json::Value& value) {
  if (value.isArray()) return "a list";
  if (value.isObject()) return "an object";
  return "null";
}

}  // namespace

std::string readText(const json::Value& value) {
  std::string text = value.asText();
  // A text of no more bytes than the bound has no more characters either.
  if (text.size() <= WeatherRecord::kMaxTextCharacters) return text;
  std::string_view kept = text;
  bool sliced = false;
  // Slicing happens only past 2048 bytes. A shorter text that exceeds 256 bytes goes straight to
  // the character count.
  if (kept.size() > WeatherRecord::kMaxTextBytes) {
    // Back to the start of a character's bytes, so no character is split there.
    std::size_t end = WeatherRecord::kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;
    // Example: if a 3-byte character starts at byte 2047, bytes 2048 and 2049 are continuation
    // bytes, end steps back to 2047, and 2047 bytes are kept.
    kept = kept.substr(0, end);
    sliced = true;
  }
  // Keeps at most kMaxTextCharacters whole characters of the possibly sliced text.
  std::string cut = foundation::firstGraphemes(kept, WeatherRecord::kMaxTextCharacters);
  // A slice that ends inside its last character (a letter with more marks than fit): that
  // character goes whole.
  if (sliced && cut.size() == kept.size()) cut = foundation::droppingLastGrapheme(cut);
  return cut;
}

const HourForecast& WeatherRecord::hour(std::size_t index) const {
  // A single empty item built on first use and shared. The returned reference lives for the whole
  // run, so callers may keep it.
  static const HourForecast kEmpty;
  return index < hours.size() ? hours[index] : kEmpty;
}

const DayForecast& WeatherRecord::day(std::size_t index) const {
  static const DayForecast kEmpty;
  return index < days.size() ? days[index] : kEmpty;
}

WeatherRecord readWeatherRecord(const json::Value& document) {
  WeatherRecord record;
  // Read even when "observation" is no object; its members then read as empty or 0.
  record.current = currentConditions(document[kConditions][kObservation]);
  record.hours = forecasts<HourForecast>(document, kHourly, WeatherRecord::kMaxHours, hourForecast);
  record.days = forecasts<DayForecast>(document, kDaily, WeatherRecord::kMaxDays, dayForecast);
  return record;
}

foundation::Result<WeatherRecord> readWeatherRecord(const json::Value& document, UnitSystem unit) {
  // The base of the error path; the unit and "temp" are added to it only when the temperature
  // itself is at fault.
  std::string path = std::string(kConditions) + "." + std::string(kObservation);
  const json::Value observation = document[kConditions][kObservation];
  if (!observation.isObject()) {
    return makeError(ErrorKind::Parse, "no current weather: " + path + " is not an object");
  }
  const json::Value values = observation[unitSystemName(unit)];
  if (!values.isObject()) {
    return makeError(ErrorKind::Parse, "no current weather: " + path + " has no " +
                                           std::string(unitSystemName(unit)) + " object");
  }
  const json::Value temp = values[kTemp];
  // Only null, a list or an object is refused. A number (0 included), a text or a boolean passes
  // and is read by the rules.
  if (temp.isNull() || temp.isArray() || temp.isObject()) {
    path += "." + std::string(unitSystemName(unit)) + "." + std::string(kTemp);
    // Absent and an explicit null are told apart. {"temp": null} gives "no current weather:
    // conditionsshort.observation.metric.temp is null"; no "temp" member gives "... is missing".
    const std::string_view what = !values.contains(kTemp) ? "missing" : kindOf(temp);
    return makeError(ErrorKind::Parse, "no current weather: " + path + " is " + std::string(what));
  }
  // Once the checks pass, the whole document is read by the unchecked reader. Hours and days are
  // not checked.
  return readWeatherRecord(document);
}

}  // namespace corvane::shared

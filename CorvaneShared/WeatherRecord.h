#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneShared/WeatherUnits.h"
#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::shared {

// What every deliverable takes from a weather document: the current conditions, the hours and
// the days, each member read once by the document's reading rules (WeatherRecord.cpp is the one
// place that knows the document's member names):
//   a text:    a JSON text as it is, a number as its decimal text, true/false as "true"/"false";
//              absent, null, a list or an object as "". Cut to its first kMaxTextCharacters
//              whole characters, and never past kMaxTextBytes.
//   a number:  a number as it is, a text holding a decimal number as that number (any other text
//              0), true 1, false 0, absent or null 0; one that is not finite (1e999) reads as 0.
//   an integer: the number truncated toward zero (saturating).
// Plain values; pure; any thread.

// The current values of one unit system.
struct MeasuredValues {
  double temp = 0;         // degrees
  double minTemp = 0;      // the day's low, degrees
  double maxTemp = 0;      // the day's high, degrees
  double feelsLike = 0;    // degrees
  double windSpeed = 0;    // km/h or mph
  double precipTotal = 0;  // mm or inches

  bool operator==(const MeasuredValues&) const = default;
};

struct CurrentConditions {
  std::string phrase;         // the service's English phrase ("Partly Cloudy")
  double humidity = 0;        // percent
  std::string windDirection;  // a cardinal ("NNE")
  std::int64_t uvIndex = 0;
  std::int64_t pressureTendency = 0;
  MeasuredValues metric;
  MeasuredValues imperial;

  const MeasuredValues& in(UnitSystem unit) const {
    return unit == UnitSystem::imperial ? imperial : metric;
  }
  bool operator==(const CurrentConditions&) const = default;
};

struct HourForecast {
  std::int64_t validSeconds = 0;  // the hour, seconds since 1970 (UTC)
  std::string validLocal;         // the same as local time with its offset, ISO 8601
  std::string phrase;
  std::int64_t chanceOfRain = 0;  // percent
  double tempMetric = 0;
  double tempImperial = 0;

  double temp(UnitSystem unit) const {
    return unit == UnitSystem::imperial ? tempImperial : tempMetric;
  }
  bool operator==(const HourForecast&) const = default;
};

struct DayForecast {
  struct Range {
    double minTemp = 0;
    double maxTemp = 0;
    bool operator==(const Range&) const = default;
  };
  std::string weekday;     // English ("Monday")
  std::string validLocal;  // the day, ISO 8601 local time with its offset
  std::string dayPhrase;   // the day part's phrase; "" once today's day part is over
  // ISO 8601 local times with their offsets, and the moon's phase as the service names it.
  std::string sunrise;
  std::string sunset;
  std::string moonrise;
  std::string moonset;
  std::string moonPhase;
  Range metric;
  Range imperial;

  const Range& in(UnitSystem unit) const {
    return unit == UnitSystem::imperial ? imperial : metric;
  }
  bool operator==(const DayForecast&) const = default;
};

struct WeatherRecord {
  // As many hours and days as any screen or widget shows: the 24-hour strip; today and ten
  // days. Items past them are never read.
  static constexpr std::size_t kMaxHours = 24;
  static constexpr std::size_t kMaxDays = 11;
  static constexpr std::size_t kMaxTextCharacters = 256;
  static constexpr std::size_t kMaxTextBytes = 2048;

  CurrentConditions current;
  std::vector<HourForecast> hours;  // in the document's order, one for each item read
  std::vector<DayForecast> days;    // the same; item 0 is today

  // Item `index`, or an empty item (every text "", every number 0) past the end.
  const HourForecast& hour(std::size_t index) const;
  const DayForecast& day(std::size_t index) const;
  bool operator==(const WeatherRecord&) const = default;
};

// The record of a parsed document (the JSON null value too), every member read by the rules.
// Never fails: what is missing reads empty.
WeatherRecord readWeatherRecord(const json::Value& document);

// The same, for a refresh in `unit`, refused (ErrorKind::Parse, with a message naming the
// member at fault by its path) when the document holds no current weather to show: when
// "conditionsshort"."observation" is not an object, has no object for `unit`, or that
// object's "temp" is absent, null, a list or an object. A temperature of 0 made up from
// nothing would be shown and stored as a reading.
foundation::Result<WeatherRecord> readWeatherRecord(const json::Value& document, UnitSystem unit);

// A text member read by the rules, cut as the record's texts are (also for the other
// documents of the service).
std::string readText(const json::Value& value);

}  // namespace corvane::shared

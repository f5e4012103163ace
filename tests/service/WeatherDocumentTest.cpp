/*
 * Checks the JSON built from a place, a UTC time in seconds, options and an optional zone-offset
 * function. The tests cover its observation, its 24 hourly and 11 daily forecasts, and its
 * local-time stamps. They also check metric/imperial agreement and that the clients' reader in
 * shared::ServiceAnswer accepts every document. WeatherDocumentCache is held to the same standard:
 * its text must equal a fresh build's dump byte for byte, across places, local hours, day parts
 * and options, while never holding more entries than its bound.
 */
#include "service/WeatherDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CorvaneShared/ServiceAnswer.h"
#include "CorvaneShared/WeatherPhrases.h"

namespace corvane::service {
namespace {

using nlohmann::json;

// The hourly and daily expectations below are offsets from this instant, which is 12:00 at UTC+9.
constexpr double kNoonInTokyo = 1705287600;  // 2024-01-15 12:00 JST
// Nine hours in seconds; isoLocalTime turns it into the +0900 suffix.
constexpr int kJst = 9 * 3600;
// Given with six decimals, but the document depends only on the one-decimal cell, as the first
// test shows.
const Place kTokyo = Place::fromDegrees(35.689499, 139.691711);

json tokyo(double at = kNoonInTokyo, DocumentOptions options = {}) {
  return WeatherDocument::build(kTokyo, at, options);
}

// A phrase the clients cannot map to a picture comes back as the icon name "blank", so that name
// marks an unknown phrase.
void expectIconResolves(const json& phrase) {
  ASSERT_TRUE(phrase.is_string());
  EXPECT_NE(shared::weatherIconName(phrase.get<std::string>()), "blank") << phrase;
}

// Imperial numbers are the metric ones converted (each rounded once: the whole Celsius
// degree is up to 0.9 degrees Fahrenheit off, the Fahrenheit one up to 0.5).
void expectConverted(const json& metric, const json& imperial, const char* field) {
  SCOPED_TRACE(field);
  ASSERT_TRUE(metric.contains(field) && imperial.contains(field));
  // For example, metric 10 converts to 50, so any imperial value from 48.6 to 51.4 passes.
  EXPECT_NEAR(imperial[field].get<double>(), metric[field].get<double>() * 9 / 5 + 32, 1.4);
}

TEST(WeatherDocumentTest, samePlaceAndTimeGiveTheSameDocument) {
  // Whole dumps are compared, so key order and number formatting must be as stable as the values.
  std::string once = tokyo().dump();
  EXPECT_EQ(tokyo().dump(), once);
  // The place is the client's one-decimal grid cell.
  EXPECT_EQ(WeatherDocument::build(Place::fromDegrees(35.7, 139.7), kNoonInTokyo, {}).dump(), once);
  // 35.8 is the next cell north and must give a different document, as must the same hour three
  // days later.
  EXPECT_NE(WeatherDocument::build(Place::fromDegrees(35.8, 139.7), kNoonInTokyo, {}).dump(), once);
  EXPECT_NE(tokyo(kNoonInTokyo + 3 * 86400).dump(), once);
}

TEST(WeatherDocumentTest, observationHasEveryFieldTheClientsRead) {
  json o = tokyo()["conditionsshort"]["observation"];
  expectIconResolves(o["wx_phrase"]);
  EXPECT_GE(o["rh"].get<double>(), 0);
  EXPECT_LE(o["rh"].get<double>(), 100);
  EXPECT_TRUE(o["wdir_cardinal"].is_string());
  // These two must be JSON integers, not just numbers.
  EXPECT_TRUE(o["uv_index"].is_number_integer());
  EXPECT_TRUE(o["pressure_tend"].is_number_integer());
  for (const char* field : {"temp", "min_temp", "max_temp", "feels_like"})
    expectConverted(o["metric"], o["imperial"], field);
  const json& m = o["metric"];
  EXPECT_LE(m["min_temp"], m["temp"]);
  EXPECT_LE(m["temp"], m["max_temp"]);
  // Wind goes from km/h to mph by dividing by 1.609344, and rain from mm to inches by dividing by
  // 25.4.
  EXPECT_NEAR(o["imperial"]["wspd"].get<double>(), m["wspd"].get<double>() / 1.609344, 1.0);
  EXPECT_NEAR(o["imperial"]["precip_total"].get<double>(), m["precip_total"].get<double>() / 25.4,
              0.01);
  // Tokyo in January.
  EXPECT_GT(m["temp"].get<double>(), -10);
  EXPECT_LT(m["temp"].get<double>(), 20);
}

TEST(WeatherDocumentTest, hourlyForecastsAre24HoursFromTheNextFullHourInLocalTime) {
  // At 12:20 the next full hour is 13:00, so forecast i is valid at noon plus i+1 hours: index 0
  // is 13:00 and index 23 is 12:00 the next day.
  double now = kNoonInTokyo + 20 * 60;  // 12:20 JST
  json hours = tokyo(now)["fcsthourly24short"]["forecasts"];
  ASSERT_EQ(hours.size(), 24u);
  // Every local stamp must fall on a whole hour and carry the +0900 offset.
  std::regex localForm(R"(\d{4}-\d\d-\d\dT\d\d:00:00\+0900)");
  for (std::size_t i = 0; i < hours.size(); ++i) {
    SCOPED_TRACE(i);
    const json& h = hours[i];
    auto valid = h["fcst_valid"].get<std::int64_t>();
    EXPECT_EQ(valid,
              static_cast<std::int64_t>(kNoonInTokyo) + 3600 * static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(h["fcst_valid_local"], isoLocalTime(valid, kJst));
    EXPECT_TRUE(std::regex_match(h["fcst_valid_local"].get<std::string>(), localForm));
    EXPECT_GE(h["pop"].get<int>(), 0);
    EXPECT_LE(h["pop"].get<int>(), 100);
    expectIconResolves(h["phrase_32char"]);
    expectConverted(h["metric"], h["imperial"], "temp");
    // Only night hours are held to a UV index of 0.
    if (h["day_ind"] == "N") {
      EXPECT_EQ(h["uv_index"], 0);
    }
  }
  // 13:00 is day, 01:00 the next morning is night.
  EXPECT_EQ(hours[0]["day_ind"], "D");
  // Index 12 is 13:00 plus 12 hours, which is 01:00.
  EXPECT_EQ(hours[12]["day_ind"], "N");
}

TEST(WeatherDocumentTest, dailyForecastsAreElevenDaysFromTodayWithSunAndMoon) {
  json days = tokyo()["fcstdaily10short"]["forecasts"];
  ASSERT_EQ(days.size(), 11u);
  static const std::set<std::string> phases{"New Moon",       "Waxing Crescent", "First Quarter",
                                            "Waxing Gibbous", "Full Moon",       "Waning Gibbous",
                                            "Last Quarter",   "Waning Crescent"};
  const char* weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                            "Friday", "Saturday", "Sunday"};
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(i);
    const json& d = days[i];
    EXPECT_EQ(d["dow"], weekdays[i % 7]);  // 15 January 2024 was a Monday
    // Noon minus five hours is 07:00 local, so daily entry i is stamped 07:00 on the i-th local
    // day from today.
    std::int64_t sevenAm =
        static_cast<std::int64_t>(kNoonInTokyo) - 5 * 3600 + 86400 * static_cast<std::int64_t>(i);
    EXPECT_EQ(d["fcst_valid_local"], isoLocalTime(sevenAm, kJst));
    // The first ten characters are the local date. Sunrise and sunset must fall on that same local
    // date.
    std::string date = d["fcst_valid_local"].get<std::string>().substr(0, 10);
    std::string sunrise = d["sunrise"].get<std::string>();
    std::string sunset = d["sunset"].get<std::string>();
    EXPECT_EQ(sunrise.substr(0, 10), date);
    EXPECT_EQ(sunset.substr(0, 10), date);
    // These are plain string comparisons, which order correctly here because the stamps share a
    // date, a format and an offset.
    EXPECT_LT(sunrise, date + "T07:00:00+0900");  // January: about 06:50
    EXPECT_GT(sunset, date + "T16:30:00+0900");   // and 16:50
    EXPECT_TRUE(phases.contains(d["moon_phase"].get<std::string>()));
    EXPECT_TRUE(d["moonrise"].is_string());
    EXPECT_TRUE(d["moonset"].is_string());
    expectIconResolves(d["day"]["phrase_32char"]);
    expectIconResolves(d["night"]["phrase_32char"]);
    expectConverted(d["metric"], d["imperial"], "min_temp");
    expectConverted(d["metric"], d["imperial"], "max_temp");
    EXPECT_LE(d["metric"]["min_temp"], d["metric"]["max_temp"]);
  }
}

TEST(WeatherDocumentTest, todaysDayPartIsDroppedAt19LocalTime) {
  // 19:00 local. One second earlier today still has its day part; from this second on it has none.
  double sevenPm = kNoonInTokyo + 7 * 3600;
  struct Case {
    double at;
    bool hasDayPart;
  };
  for (Case c : {Case{kNoonInTokyo, true}, Case{sevenPm - 1, true}, Case{sevenPm, false},
                 Case{sevenPm + 4 * 3600, false}}) {
    SCOPED_TRACE(c.at);
    json days = tokyo(c.at)["fcstdaily10short"]["forecasts"];
    EXPECT_EQ(days[0].contains("day"), c.hasDayPart);
    // Only today's day part is dropped: today keeps its night, and tomorrow keeps its day.
    EXPECT_TRUE(days[0].contains("night"));
    EXPECT_TRUE(days[1].contains("day"));
  }
}

TEST(WeatherDocumentTest, seasonsFollowTheHemisphere) {
  // Averages the daily highs over all eleven days at the place.
  auto meanHigh = [](const Place& place, double at) {
    json days = WeatherDocument::build(place, at, {})["fcstdaily10short"]["forecasts"];
    double sum = 0;
    for (const json& d : days) sum += d["metric"]["max_temp"].get<double>();
    return sum / static_cast<double>(days.size());
  };
  Place sydney = Place::fromDegrees(-33.9, 151.2);
  double january = 1705287600;
  // Exactly 182 days after the January time, at the same time of day.
  double july = 1721012400;
  // Each hemisphere's summer must beat the other's winter by more than 8 degrees.
  EXPECT_GT(meanHigh(sydney, january), meanHigh(kTokyo, january) + 8);
  EXPECT_GT(meanHigh(kTokyo, july), meanHigh(sydney, july) + 8);
}

TEST(WeatherDocumentTest, aDayWithoutSunriseHasEmptySunTimes) {
  Place longyearbyen = Place::fromDegrees(78.2, 15.6);
  json day =
      WeatherDocument::build(longyearbyen, 1734220800, {})["fcstdaily10short"]["forecasts"][0];
  // Sun times are empty strings, not missing keys.
  EXPECT_EQ(day["sunrise"], "");
  EXPECT_EQ(day["sunset"], "");
}

TEST(WeatherDocumentTest, everyDocumentPassesTheClientsReaderFarWithinItsBounds) {
  // Poles and the date line, every season, before and after 19:00 local (today's day part
  // goes), polar days and nights (empty sun times).
  std::size_t largest = 0;
  // 7 latitudes × 6 longitudes × 5 times gives 210 documents, each read in both unit systems.
  for (double latitude : {-89.9, -66.6, -33.9, 0.1, 35.7, 78.2, 89.9}) {
    for (double longitude : {-179.9, -74.0, 0.1, 77.2, 139.7, 179.9}) {
      // The second time is 20:00 in Tokyo, past the 19:00 cut. The others step roughly a quarter
      // year at a time, with one at 22:00.
      for (double at : {kNoonInTokyo, kNoonInTokyo + 8 * 3600, kNoonInTokyo + 91 * 86400,
                        kNoonInTokyo + 182 * 86400 + 10 * 3600, kNoonInTokyo + 274 * 86400}) {
        const std::string text =
            WeatherDocument::build(Place::fromDegrees(latitude, longitude), at, {}).dump();
        SCOPED_TRACE(std::to_string(latitude) + "," + std::to_string(longitude) + " at " +
                     std::to_string(at));
        for (auto unit : {shared::UnitSystem::metric, shared::UnitSystem::imperial}) {
          // The clients' reader must accept the text and yield 24 hours and 11 days in both units.
          const auto read = shared::ServiceAnswer::weather(text, unit);
          ASSERT_TRUE(read.ok()) << read.error().message;
          EXPECT_EQ(read->record.hours.size(), 24u);
          EXPECT_EQ(read->record.days.size(), 11u);
        }
        largest = std::max(largest, text.size());
      }
    }
  }
  // The bounds are meant to be met by no real answer: a quarter of the size at most.
  EXPECT_LT(largest * 4, shared::ServiceAnswer::kDocumentLimits.maxBytes);
}

TEST(WeatherDocumentTest, omittedProductsAreLeftOut) {
  DocumentOptions options;
  // Named products are removed as whole keys; the rest stay.
  options.omittedProducts = {"conditionsshort", "fcstdaily10short"};
  json document = tokyo(kNoonInTokyo, options);
  EXPECT_FALSE(document.contains("conditionsshort"));
  EXPECT_FALSE(document.contains("fcstdaily10short"));
  EXPECT_TRUE(document.contains("fcsthourly24short"));
}

TEST(WeatherDocumentTest, localTimesUseTheZoneOfThePlace) {
  // Ignores its arguments and answers 19800 s, which is +05:30.
  auto halfHourZone = [](double, double, double) { return 5 * 3600 + 1800; };
  json document =
      WeatherDocument::build(Place::fromDegrees(28.6, 77.2), kNoonInTokyo, {}, halfHourZone);
  std::string first = document["fcsthourly24short"]["forecasts"][0]["fcst_valid_local"];
  // "YYYY-MM-DDTHH" is 13 characters, so what remains must be ":00:00+0530".
  EXPECT_EQ(first.substr(13), ":00:00+0530");
  EXPECT_EQ(
      document["fcstdaily10short"]["forecasts"][0]["fcst_valid_local"].get<std::string>().substr(
          10),
      "T07:00:00+0530");
}

TEST(WeatherDocumentCacheTest, answersTheBytesOfAFreshDocumentAcrossHoursAndDayParts) {
  // Half-hour and whole-hour zones: the cache's hour must be the place's local hour.
  const ZoneOffsetFunction india = [](double, double, double) { return 19800; };
  struct Case {
    const char* name;
    Place place;
    ZoneOffsetFunction zone;
  };
  const std::vector<Case> cases{
      {"Tokyo", kTokyo, approximateZoneOffset},
      {"Mumbai at +05:30", Place::fromDegrees(19.07, 72.88), india},
  };
  // One cache serves both places and all the times, so a key that left out the place, hour or zone
  // would answer the wrong text.
  WeatherDocumentCache cache;
  for (const Case& c : cases) {
    // Within one hour, across its end, and across 19:00 local (today's day part ends).
    const double eveningUtc = 1705287600 + 6 * 3600;  // 18:00 JST
    // At +05:30 the hours split differently. The first time is 08:30 in Mumbai, and 3599.5 s later
    // is 09:29:59.5, which crosses Mumbai's local hour but not Tokyo's. For Tokyo, eveningUtc +
    // 3600 is 19:00, when today's day part goes.
    for (double at :
         {kNoonInTokyo, kNoonInTokyo + 1799, kNoonInTokyo + 3599.5, kNoonInTokyo + 3600,
          eveningUtc + 1800, eveningUtc + 3600, eveningUtc - 14400 + 1800, eveningUtc - 12600}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
      // The cached text must equal a fresh build's dump exactly.
      EXPECT_EQ(cache.text(c.place, at, {}, c.zone),
                WeatherDocument::build(c.place, at, {}, c.zone).dump());
    }
  }
}

TEST(WeatherDocumentCacheTest, aNeighbouringCellOrTheNextHourIsMadeAnew) {
  WeatherDocumentCache cache;
  // The neighbouring cell one tenth of a degree east of kTokyo's cell.
  const Place east = Place::fromDegrees(35.7, 139.8);
  // Alternating between neighbours within one hour: each keeps its own forecasts.
  for (double at : {kNoonInTokyo, kNoonInTokyo + 60, kNoonInTokyo + 3599}) {
    for (const Place& place : {kTokyo, east}) {
      SCOPED_TRACE(std::to_string(place.longitudeTenths) + " at " + std::to_string(at));
      EXPECT_EQ(cache.text(place, at, {}), WeatherDocument::build(place, at, {}).dump());
    }
  }
  // Two cells within one hour make two entries. Tokyo's next hour adds a third entry rather than
  // replacing its earlier one.
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.text(kTokyo, kNoonInTokyo + 3600, {}),
            WeatherDocument::build(kTokyo, kNoonInTokyo + 3600, {}).dump());
  EXPECT_EQ(cache.size(), 3u);
}

TEST(WeatherDocumentCacheTest, leavesOutWhatTheOptionsLeaveOut) {
  DocumentOptions longWind;
  // Whatever the cache does with a long wind direction and a phrase carrying a newline and escape
  // bytes, its text must still match a fresh build.
  longWind.observedWindDirectionBytes = 300;
  longWind.observedPhrase = "Fair\nforged\x1b[2K";
  const std::vector<std::set<std::string>> omissions{
      {"conditionsshort"},
      {"metadata"},
      {"fcstdaily10short", "fcsthourly24short"},
      {"conditionsshort", "fcstdaily10short", "fcsthourly24short", "metadata"},
  };
  WeatherDocumentCache cache;
  EXPECT_EQ(cache.text(kTokyo, kNoonInTokyo + 60, longWind),
            WeatherDocument::build(kTokyo, kNoonInTokyo + 60, longWind).dump());
  for (const auto& omitted : omissions) {
    DocumentOptions options;
    options.omittedProducts = omitted;
    // Labels the case by its first omitted product and how many more there are.
    SCOPED_TRACE(*omitted.begin() + " and " + std::to_string(omitted.size() - 1) + " more");
    EXPECT_EQ(cache.text(kTokyo, kNoonInTokyo + 60, options),
              WeatherDocument::build(kTokyo, kNoonInTokyo + 60, options).dump());
  }
}

TEST(WeatherDocumentCacheTest, holdsNoMoreThanItsBound) {
  // Bound of four. Ten different cells are asked for, and the size may peak at 4 but never above.
  WeatherDocumentCache cache(4);
  std::size_t most = 0;
  for (int i = 0; i < 10; ++i) {
    cache.text(Place::fromDegrees(10.0 + i, 20.0), kNoonInTokyo, {});
    most = std::max(most, cache.size());
  }
  EXPECT_EQ(most, 4u);
}

}  // namespace
}  // namespace corvane::service

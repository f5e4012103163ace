// The widget record as the provider fills it, the app-group reader, the sample record and
// document, and the extension's configuration and own localisation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/AppGroupUtility.h"
#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/Localization.h"
#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherReading.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherSampleData.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"
#include "tests/support/WeatherPhraseList.h"

namespace corvane::widget {
namespace {

using json::Value;
using test::ExtensionTest;

// Adds nothing to ExtensionTest; the tests below reach the captured console output and the
// setAppGroup helper through it.
class WidgetRecordTest : public ExtensionTest {};

// An observation in the service's form, with both unit objects unless told otherwise.
Value document(Value metric, Value hours = Value::array({Value::object({{"pop", 2}})})) {
  // The caller supplies the metric object; the imperial one is fixed, with feels_like 75.5 to test
  // rounding of halves and precip_total 0.02 to test how the rain amount is written. The default
  // hours list holds one forecast with pop 2, which yields rainPop "2" and the "2 %" prefix of the
  // rain text.
  Value observation = Value::object({{"wx_phrase", "Fair"},
                                     {"rh", 73},
                                     {"wdir_cardinal", "NNE"},
                                     {"uv_index", 3},
                                     {"metric", std::move(metric)},
                                     {"imperial", Value::object({{"temp", 76},
                                                                 {"feels_like", 75.5},
                                                                 {"min_temp", 76},
                                                                 {"max_temp", 87},
                                                                 {"wspd", 13},
                                                                 {"precip_total", 0.02}})}});
  // Only two products are built, the current observation and the hourly forecasts. These are the
  // parts readWeatherDocument reads in these tests.
  return Value::object({{"conditionsshort", Value::object({{"observation", observation}})},
                        {"fcsthourly24short", Value::object({{"forecasts", std::move(hours)}})}});
}

// Each default traces to a field below. temp 24.4 reads "24", and feels_like -0.4 reads "-0", so
// the sign survives rounding to zero. wspd 20.5 reads "21" inside "NNE 21". minTemp and maxTemp
// appear twice: as the range "24~31" and, with one decimal, as "24.0" and "31.0".
Value metric(double minTemp = 24, double maxTemp = 31) {
  return Value::object({{"temp", 24.4},
                        {"feels_like", -0.4},
                        {"min_temp", minTemp},
                        {"max_temp", maxTemp},
                        {"wspd", 20.5},
                        {"precip_total", 0}});
}

TEST_F(WidgetRecordTest, recordTextsAreFormattedOnceAsTheViewsShowThem) {
  const RefreshPlace shanghai{31.2, 121.5, "Shanghai", "metric"};
  const CorvaneWidgetData data =
      readWeatherDocument(shared::readWeatherRecord(document(metric())), shanghai);
  // These are the values from the trace above, plus "73 %" from rh, "2 % + 0.0" from pop 2 and the
  // metric precip_total 0, and "3" from uv_index. Fair yields "031-rainbow" and "sun.min". The
  // coordinates are written with one decimal.
  const CorvaneWidgetData expected{"31.2",     "121.5",       "metric",  "Shanghai", "24",
                                   "73 %",     "2 % + 0.0",   "24~31",   "NNE 21",   "0",
                                   "Shanghai", "031-rainbow", "sun.min", "-0",       "31.0",
                                   "24.0",     "Fair",        "3",       "2"};
  EXPECT_EQ(data, expected);

  // The same document read with the imperial unit system takes every number from the imperial
  // object. The zero coordinates and the empty name show how those fields are written.
  const CorvaneWidgetData imperial = readWeatherDocument(
      shared::readWeatherRecord(document(metric())), RefreshPlace{0, 0, "", "imperial"});
  EXPECT_EQ(imperial.temperature, "76");
  EXPECT_EQ(imperial.feellike, "76");  // 75.5: halves away from zero
  EXPECT_EQ(imperial.temperatureRange, "76~87");
  // The amount keeps the digits it needs: 0.02 stays "0.02", while the metric 0 above became
  // "0.0".
  EXPECT_EQ(imperial.rain, "2 % + 0.02");
  // A zero coordinate still gets one decimal.
  EXPECT_EQ(imperial.latitude, "0.0");
}

TEST_F(WidgetRecordTest, missingPartsReadAsZeroOrEmptyAndTheRecordStaysWhole) {
  const RefreshPlace place{1, 2, "Here", "metric"};
  struct Case {
    const char* what;
    Value document;
    // Each case checks only the fields it lists. A field is named by a pointer to a
    // CorvaneWidgetData member, with the text it must hold.
    std::vector<std::pair<std::string CorvaneWidgetData::*, std::string>> expected;
  };
  // The observation has its metric object removed and is written back with set. Metric numbers
  // then read as zero, while pop still comes from the hours.
  Value noUnit = document(metric());
  Value observation = noUnit["conditionsshort"]["observation"];
  observation.remove("metric");
  noUnit.set("conditionsshort", Value::object({{"observation", observation}}));
  // min_temp -0.4 checks the negative zero in the range "-0~31" against the one-decimal "-0.4". rh
  // 72.5 checks that humidity rounds a half up, to "73 %".
  Value halves = document(metric(-0.4, 31));
  Value rh = halves["conditionsshort"]["observation"];
  rh.set("rh", 72.5);
  halves.set("conditionsshort", Value::object({{"observation", rh}}));
  // "no hours" leaves both rain fields empty and leaves the observation fields alone. An empty
  // object reads numbers as 0, the wind as a space before speed 0, and the icon as "blank", while
  // the location still comes from the place. A null Value still yields a whole record. A pop of
  // 1e300 is clamped to the int64 maximum rather than overflowing.
  const Case cases[] = {
      {"no hours",
       document(metric(), Value::array()),
       {{&CorvaneWidgetData::rain, ""},
        {&CorvaneWidgetData::rainPop, ""},
        {&CorvaneWidgetData::temperature, "24"},
        {&CorvaneWidgetData::humidity, "73 %"}}},
      {"no conditions",
       Value::object(),
       {{&CorvaneWidgetData::temperature, "0"},
        {&CorvaneWidgetData::humidity, "0 %"},
        {&CorvaneWidgetData::wind, " 0"},
        {&CorvaneWidgetData::icon, "blank"},
        {&CorvaneWidgetData::rain, ""},
        {&CorvaneWidgetData::location, "Here"}}},
      {"not a document",
       Value(),
       {{&CorvaneWidgetData::tempMax, "0.0"}, {&CorvaneWidgetData::aqi, "0"}}},
      {"no unit object",
       noUnit,
       {{&CorvaneWidgetData::temperature, "0"},
        {&CorvaneWidgetData::tempMax, "0.0"},
        {&CorvaneWidgetData::rain, "2 % + 0.0"}}},
      {"halves and negative zero",
       halves,
       {{&CorvaneWidgetData::humidity, "73 %"},
        {&CorvaneWidgetData::temperatureRange, "-0~31"},
        {&CorvaneWidgetData::tempMin, "-0.4"}}},
      {"a chance of rain past any integer",
       document(metric(), Value::array({Value::object({{"pop", 1e300}})})),
       {{&CorvaneWidgetData::rainPop, "9223372036854775807"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CorvaneWidgetData data =
        readWeatherDocument(shared::readWeatherRecord(c.document), place);
    // The pointer-to-member picks the field out of the record, so one loop checks any mix of
    // fields.
    for (const auto& [field, text] : c.expected) EXPECT_EQ(data.*field, text);
  }
}

// With zh-Hans preferred, "Partly Cloudy" is written to the record in its short form. The longer
// localised phrase appears only in the console output, and the symbol name comes from the same
// phrase.
TEST_F(WidgetRecordTest, chinesePhrasesAreLocalisedAndShortened) {
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  Value doc = document(metric());
  Value observation = doc["conditionsshort"]["observation"];
  observation.set("wx_phrase", "Partly Cloudy");
  doc.set("conditionsshort", Value::object({{"observation", observation}}));
  const CorvaneWidgetData data =
      readWeatherDocument(shared::readWeatherRecord(doc), RefreshPlace{});
  EXPECT_EQ(data.weatherPhrase, "多云");
  EXPECT_EQ(data.iconSFSymbols, "cloud");
  EXPECT_TRUE(console.contains("局部多云"));
}

TEST_F(WidgetRecordTest, theAppGroupReaderReadsTextOnly) {
  // Before anything is stored, every field reads as empty text.
  EXPECT_EQ(AppGroupUtility().latitude, "");
  setAppGroup("location", "Tokyo");
  setAppGroup("latitude", 35.6);  // stored as a number, not as text
  const AppGroupUtility reader;
  EXPECT_EQ(reader.location, "Tokyo");
  // latitude was stored as a number, so it reads empty; only text values are taken.
  EXPECT_EQ(reader.latitude, "");
  EXPECT_EQ(reader.longitude, "");
  EXPECT_EQ(reader.temperatureUint, "");
  // Index 3 reads the location key, as the Tokyo value shows; index 4 reads empty here.
  EXPECT_EQ(AppGroupUtility::loadValue(3), "Tokyo");
  EXPECT_EQ(AppGroupUtility::loadValue(4), "");
  // With the suites unavailable, a new reader gets empty fields even though Tokyo is still stored.
  foundation::UserDefaults::setSuitesUnavailableForTesting(true);
  EXPECT_EQ(AppGroupUtility().location, "");
}

// The sample holds 24 hourly and 11 daily forecasts. Their temperatures are pinned per entry in
// both unit systems.
TEST_F(WidgetRecordTest, theSampleDocumentHoldsTheRecordedForecasts) {
  const Value& doc = WeatherSampleData::sampleWeatherJSON();
  const auto hours = doc["fcsthourly24short"]["forecasts"].asArray();
  const auto days = doc["fcstdaily10short"]["forecasts"].asArray();
  ASSERT_EQ(hours.size(), 24u);
  ASSERT_EQ(days.size(), 11u);
  const std::vector<int> metricHours = {24, 24, 25, 25, 25, 25, 24, 25, 26, 26, 27, 27,
                                        28, 28, 28, 27, 27, 26, 26, 25, 25, 26, 26, 26};
  const std::vector<int> imperialHours = {76, 76, 77, 77, 77, 77, 76, 77, 78, 79, 80, 81,
                                          82, 82, 82, 81, 80, 79, 78, 77, 77, 78, 78, 78};
  for (std::size_t i = 0; i < hours.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hours[i]["metric"]["temp"].asInt64(), metricHours[i]);
    EXPECT_EQ(hours[i]["imperial"]["temp"].asInt64(), imperialHours[i]);
    // Each hour's local ISO time parses to the same epoch seconds as its fcst_valid, and both step
    // by 3600 per hour.
    EXPECT_EQ(PublicFunction::parseISODate(hours[i]["fcst_valid_local"].asText()),
              1662044400.0 + 3600.0 * static_cast<double>(i));
    EXPECT_EQ(hours[i]["fcst_valid"].asInt64(), 1662044400 + 3600 * static_cast<int>(i));
    EXPECT_FALSE(hours[i]["phrase_32char"].asText().empty());
  }
  EXPECT_EQ(hours[0]["fcst_valid_local"].asText(), "2022-09-01T23:00:00+0800");
  const std::vector<int> maxMetric = {31, 28, 29, 29, 27, 28, 30, 29, 29, 29, 29};
  const std::vector<int> minMetric = {24, 24, 26, 25, 21, 19, 21, 21, 22, 22, 22};
  const std::vector<int> maxImperial = {87, 83, 85, 86, 82, 84, 86, 84, 86, 86, 86};
  const std::vector<int> minImperial = {75, 76, 78, 78, 70, 68, 70, 70, 72, 72, 73};
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(days[i]["metric"]["max_temp"].asInt64(), maxMetric[i]);
    EXPECT_EQ(days[i]["metric"]["min_temp"].asInt64(), minMetric[i]);
    EXPECT_EQ(days[i]["imperial"]["max_temp"].asInt64(), maxImperial[i]);
    EXPECT_EQ(days[i]["imperial"]["min_temp"].asInt64(), minImperial[i]);
    // The first day has no "day" part, while every later day has one; every day has a night part
    // and text almanac fields.
    EXPECT_EQ(days[i].contains("day"), i > 0);
    EXPECT_TRUE(days[i]["night"].isObject());
    for (const char* key : {"sunrise", "sunset", "moonrise", "moonset", "moon_phase"}) {
      EXPECT_FALSE(days[i][key].asText().empty()) << key;
    }
  }
  EXPECT_EQ(days[0]["fcst_valid_local"].asText(), "2022-09-01T07:00:00+0800");
  EXPECT_EQ(days[0]["dow"].asText(), "Thursday");
  EXPECT_EQ(days[3]["dow"].asText(), "Sunday");
  // The sample observation matches the one the document helper builds in phrase, humidity and wind
  // direction. Its whole-number temperatures are 24 or 31 in metric and 76 or 87 in imperial.
  const Value observation = doc["conditionsshort"]["observation"];
  EXPECT_EQ(observation["wx_phrase"].asText(), "Fair");
  EXPECT_EQ(observation["rh"].asInt64(), 73);
  EXPECT_EQ(observation["wdir_cardinal"].asText(), "NNE");
  for (const char* key : {"temp", "feels_like", "min_temp", "max_temp"}) {
    SCOPED_TRACE(key);
    const bool isMax = std::string(key) == "max_temp";
    EXPECT_EQ(observation["metric"][key].asInt64(), isMax ? 31 : 24);
    EXPECT_EQ(observation["imperial"][key].asInt64(), isMax ? 87 : 76);
  }
  // The sample also carries almanac, metadata and links as objects, even though the record reader
  // uses none of them here.
  for (const char* product : {"almanac", "metadata", "links"}) {
    EXPECT_TRUE(doc[product].isObject()) << product;
  }
}

TEST_F(WidgetRecordTest, serviceURLsCarryTheCoordinatesWithOneDecimal) {
  // Every service URL is the base, the versioned path, a page name and the same id-and-secret
  // query.
  const std::string base = std::string(test::kBaseURL) + "/app/corvane/v2/";
  const std::string auth = "?id=6499000001&secret=" + std::string(test::kSecret);
  EXPECT_EQ(GlobalConfig::tokenURL(), base + "gettoken.aspx" + auth);
  EXPECT_EQ(GlobalConfig::weatherURL(31.2, 121.5),
            base + "getweather.aspx" + auth + "&latitude=31.2&longitude=121.5");
  // Coordinates are written with one decimal: -0.04 becomes "-0.0" with its sign kept, 35.689499
  // rounds to "35.7", and 0 becomes "0.0".
  EXPECT_EQ(GlobalConfig::airQualityURL(31.0, -0.04),
            base + "getairquality.aspx" + auth + "&latitude=31.0&longitude=-0.0");
  EXPECT_EQ(GlobalConfig::airQualityFallbackURL(35.689499, 0),
            base + "getairquality2.aspx" + auth + "&latitude=35.7&longitude=0.0");
}

// The extension has its own identifier, name and tables, and it has no URL schemes. Its standard
// defaults live in a folder named after its identifier, yet shared images are still found.
TEST_F(WidgetRecordTest, theExtensionReadsItsOwnBundleNotTheApps) {
  auto& bundle = foundation::Bundle::main();
  EXPECT_EQ(bundle.bundleIdentifier(), "com.corvane.app.CorvaneHomeWidgetExtension");
  EXPECT_EQ(bundle.infoString("CFBundleName"), "CorvaneHomeWidgetExtension");
  EXPECT_EQ(bundle.urlSchemes(), std::vector<std::string>{});  // the app's scheme is the app's
  EXPECT_EQ(bundle.localizedString("Widget_LockScreen_DisplayName_3", "en"), "Temperature Gauge");
  // A key missing from the extension's tables comes back as the key itself.
  EXPECT_EQ(bundle.localizedString("Mon", "zh-Hans"), "Mon");  // an app text, not ours
  EXPECT_TRUE(bundle.pathForResource("images/duck", "png"));   // shared pictures are found
  EXPECT_EQ(foundation::UserDefaults::standard()->filePath().parent_path().filename(),
            "com.corvane.app.CorvaneHomeWidgetExtension");

  // Localization::localizedString follows the preferred localisation. For a key absent from the
  // tables, such as DisplayName_11, it returns the key.
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hant");
  EXPECT_EQ(Localization::localizedString("Widget_LockScreen_SwiftCharts_DisplayName_1"),
            "逐時預報");
  EXPECT_EQ(Localization::localizedString("Widget_LockScreen_DisplayName_11"),
            "Widget_LockScreen_DisplayName_11");
}

// Every key the extension names is in each of its tables, translated where the language
// differs.
TEST_F(WidgetRecordTest, theExtensionsTablesHoldEveryKeyInEveryLanguage) {
  // The keys are the two natural-language texts, ten numbered name and description pairs, four
  // SwiftCharts names and descriptions, seven forecast labels and every weather phrase.
  std::vector<std::string> keys = {"Corvane",
                                   "Weather forecast, temperature, humidity, rain, and wind."};
  for (int n = 1; n <= 10; ++n) {
    keys.push_back("Widget_LockScreen_DisplayName_" + std::to_string(n));
    keys.push_back("Widget_LockScreen_DisplayDescription_" + std::to_string(n));
  }
  for (const char* suffix :
       {"DisplayName_1", "DisplayName_2", "DisplayDescription_1", "DisplayDescription_2"}) {
    keys.push_back(std::string("Widget_LockScreen_SwiftCharts_") + suffix);
  }
  for (const char* suffix :
       {"Hours", "Days", "Temperature", "Hours_Lite", "Days_Lite", "Hours_Days", "Days_Hours"}) {
    keys.push_back(std::string("SwiftCharts_Forecasts_") + suffix);
  }
  for (std::string_view phrase : testing::kWeatherPhrases) {
    keys.emplace_back(phrase);
  }
  auto& bundle = foundation::Bundle::main();
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const std::string english = bundle.localizedString(key, "en");
    // A made-up key, one starting with Widget_ or SwiftCharts_, must have English text other than
    // itself. A natural-language key needs only a non-empty English text, which may equal the key.
    const bool madeUpKey = key.rfind("Widget_", 0) == 0 || key.rfind("SwiftCharts_", 0) == 0;
    EXPECT_TRUE(madeUpKey ? english != key : !english.empty());
    for (const char* chinese : {"zh-Hans", "zh-Hant"}) {
      const std::string text = bundle.localizedString(key, chinese);
      // Both Chinese tables must change every key except "Corvane", which stays the same.
      EXPECT_TRUE(text != key || key == "Corvane") << chinese;
    }
  }
}

}  // namespace
}  // namespace corvane::widget

// The weather record: which member each value comes from, the reading rules, and how far lists
// and texts are read.

#include "CorvaneShared/WeatherRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/WeatherAnswers.h"

namespace corvane::shared {
namespace {

using json::Value;
using testing::editedAt;

// Every member the record reads, each with a value of its own.
Value everyMember() {
  // Each unit object gets values one apart from its base, so base 10 gives temp 11 through
  // precip_total 16 and base 50 gives 51 through 56. A value read from the wrong member or the
  // wrong unit then shows up as a wrong number.
  auto units = [](double base) {
    return Value::object({{"temp", base + 1},
                          {"min_temp", base + 2},
                          {"max_temp", base + 3},
                          {"feels_like", base + 4},
                          {"wspd", base + 5},
                          {"precip_total", base + 6}});
  };
  // One hourly item carries every member an HourForecast reads, with metric temp 21 and imperial
  // temp 70 kept apart so the test can tell which unit filled which field.
  Value hour = Value::object({{"fcst_valid", 1700000000},
                              {"fcst_valid_local", "2023-11-15T07:00:00+0800"},
                              {"phrase_32char", "Cloudy"},
                              {"pop", 30},
                              {"metric", Value::object({{"temp", 21}})},
                              {"imperial", Value::object({{"temp", 70}})}});
  // The day phrase sits inside a nested "day" object, and the temperatures live only in the metric
  // and imperial objects.
  Value day = Value::object({{"dow", "Monday"},
                             {"fcst_valid_local", "2023-11-13T07:00:00+0800"},
                             {"day", Value::object({{"phrase_32char", "Rain"}})},
                             {"sunrise", "2023-11-13T06:01:00+0800"},
                             {"sunset", "2023-11-13T17:02:00+0800"},
                             {"moonrise", "2023-11-13T08:03:00+0800"},
                             {"moonset", "2023-11-13T19:04:00+0800"},
                             {"moon_phase", "New Moon"},
                             {"metric", Value::object({{"min_temp", 11}, {"max_temp", 19}})},
                             {"imperial", Value::object({{"min_temp", 52}, {"max_temp", 66}})}});
  Value observation = Value::object({{"wx_phrase", "Fair"},
                                     {"rh", 64.5},
                                     {"wdir_cardinal", "NNE"},
                                     {"uv_index", 7},
                                     {"pressure_tend", 2},
                                     {"metric", units(10)},
                                     {"imperial", units(50)}});
  // These are the three top-level members the record reads: current conditions under
  // conditionsshort.observation, and hourly and daily items each under their own "forecasts" list.
  return Value::object({{"conditionsshort", Value::object({{"observation", observation}})},
                        {"fcsthourly24short", Value::object({{"forecasts", Value::array({hour})}})},
                        {"fcstdaily10short", Value::object({{"forecasts", Value::array({day})}})}});
}

TEST(WeatherRecordTest, eachValueComesFromItsMember) {
  const WeatherRecord record = readWeatherRecord(everyMember());
  const CurrentConditions& now = record.current;
  EXPECT_EQ(now.phrase, "Fair");
  EXPECT_EQ(now.humidity, 64.5);
  EXPECT_EQ(now.windDirection, "NNE");
  EXPECT_EQ(now.uvIndex, 7);
  EXPECT_EQ(now.pressureTendency, 2);
  // MeasuredValues runs temp, min, max, feels-like, wind speed, precipitation, so units(10) reads
  // back as 11 to 16.
  EXPECT_EQ(now.metric, (MeasuredValues{11, 12, 13, 14, 15, 16}));
  // in() picks the values of the given unit; imperial came from units(50), so it reads 51 to 56.
  EXPECT_EQ(now.in(UnitSystem::imperial), (MeasuredValues{51, 52, 53, 54, 55, 56}));
  ASSERT_EQ(record.hours.size(), 1u);
  // HourForecast fields run valid time, local time, phrase, chance of rain, then metric and
  // imperial temperature.
  EXPECT_EQ(record.hour(0),
            (HourForecast{1700000000, "2023-11-15T07:00:00+0800", "Cloudy", 30, 21, 70}));
  ASSERT_EQ(record.days.size(), 1u);
  const DayForecast& day = record.day(0);
  EXPECT_EQ(day.weekday, "Monday");
  EXPECT_EQ(day.validLocal, "2023-11-13T07:00:00+0800");
  EXPECT_EQ(day.dayPhrase, "Rain");
  EXPECT_EQ(day.sunrise, "2023-11-13T06:01:00+0800");
  EXPECT_EQ(day.sunset, "2023-11-13T17:02:00+0800");
  EXPECT_EQ(day.moonrise, "2023-11-13T08:03:00+0800");
  EXPECT_EQ(day.moonset, "2023-11-13T19:04:00+0800");
  EXPECT_EQ(day.moonPhase, "New Moon");
  EXPECT_EQ(day.metric, (DayForecast::Range{11, 19}));
  EXPECT_EQ(day.in(UnitSystem::imperial), (DayForecast::Range{52, 66}));
  // Past the end: empty items.
  EXPECT_EQ(record.hour(1), HourForecast());
  // With a single day held, day(5) shows the bound check covers any index past the end, not only
  // the next one.
  EXPECT_EQ(record.day(5), DayForecast());
}

// Each case puts one value into wx_phrase, rh and uv_index at once and states what each reading
// makes of it. Text renders numbers and booleans, and gives "" for null, arrays and objects.
// Number parses a text only when the whole text is a finite number, so " 12" and "1e999" give 0.
// Integer truncates toward zero, so -7.9 gives -7 and 12.5 gives 12.
TEST(WeatherRecordTest, membersOfAnyKindAreReadByTheRules) {
  const struct {
    Value value;
    const char* text;      // as wx_phrase
    double number;         // as rh
    std::int64_t integer;  // as uv_index
  } cases[] = {
      {Value("NNE"), "NNE", 0, 0},       {Value("12.5"), "12.5", 12.5, 12},
      {Value("-7.9"), "-7.9", -7.9, -7}, {Value("1e999"), "1e999", 0, 0},
      {Value(" 12"), " 12", 0, 0},       {Value(12.5), "12.5", 12.5, 12},
      {Value(270), "270", 270, 270},     {Value(true), "true", 1, 1},
      {Value(false), "false", 0, 0},     {Value(), "", 0, 0},
      {Value::array({1}), "", 0, 0},     {Value::object({{"v", 1}}), "", 0, 0},
  };
  const std::vector<std::string> observation = {"conditionsshort", "observation"};
  for (const auto& c : cases) {
    // The trace names each row by its compact JSON, so a failing case can be told apart.
    SCOPED_TRACE(c.value.renderCompact().value());
    Value document = everyMember();
    for (const char* member : {"wx_phrase", "rh", "uv_index"}) {
      // editedAt returns a new document, so each edit is assigned back and the three members
      // change in turn.
      document = editedAt(document, {observation[0], observation[1], member}, c.value);
    }
    const WeatherRecord record = readWeatherRecord(document);
    EXPECT_EQ(record.current.phrase, c.text);
    EXPECT_EQ(record.current.humidity, c.number);
    EXPECT_EQ(record.current.uvIndex, c.integer);
  }
  // A document of nothing: every value empty.
  EXPECT_EQ(readWeatherRecord(Value()), WeatherRecord());
  // A list at the top, even one holding a whole valid document, is not read as an object, so the
  // record comes out empty as well.
  EXPECT_EQ(readWeatherRecord(Value::array({everyMember()})), WeatherRecord());
}

// Thirty hourly items and fifteen daily items both exceed what the record keeps, so the lists are
// cut to kMaxHours and kMaxDays. Daily items that are a text or null still hold their position as
// empty days.
TEST(WeatherRecordTest, listsAreReadAsFarAsAnyoneShowsThemAndItemsOfOtherKindsAreEmpty) {
  Value hours = Value::array();
  for (int i = 0; i < 30; ++i) hours.append(Value::object({{"pop", i}}));
  Value days = Value::array({Value("Monday"), Value(), Value::object({{"dow", "Tuesday"}})});
  for (int i = 0; i < 12; ++i) days.append(Value::object({{"dow", "Friday"}}));
  Value document = editedAt(everyMember(), {"fcsthourly24short", "forecasts"}, hours);
  document = editedAt(document, {"fcstdaily10short", "forecasts"}, days);
  const WeatherRecord record = readWeatherRecord(document);
  ASSERT_EQ(record.hours.size(), WeatherRecord::kMaxHours);
  // A chance of rain of 23 at index 23 shows the kept items are the first ones, in their order.
  EXPECT_EQ(record.hour(23).chanceOfRain, 23);
  ASSERT_EQ(record.days.size(), WeatherRecord::kMaxDays);
  // The text "Monday" at position 0 and the null at position 1 become empty days rather than being
  // skipped, which is why day(2) is Tuesday.
  EXPECT_EQ(record.day(0), DayForecast());
  EXPECT_EQ(record.day(1), DayForecast());
  EXPECT_EQ(record.day(2).weekday, "Tuesday");
  // A "forecasts" that is no list holds no items.
  const Value objectHours =
      editedAt(everyMember(), {"fcsthourly24short", "forecasts"}, Value::object({{"0", 1}}));
  // Its key "0" is not taken as an index either.
  EXPECT_TRUE(readWeatherRecord(objectHours).hours.empty());
}

// A text keeps at most 256 characters and at most 2,048 bytes, whichever limit comes first, and is
// never cut inside a character. For example, 257 letters keep 256, and a letter with its combining
// mark counts as one character.
TEST(WeatherRecordTest, textsAreCutAfterWholeCharacters) {
  auto repeated = [](const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
  };
  const std::string accented = "e\xcc\x81";  // e and a combining acute
  const std::string family =
      "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d"
      "\xf0\x9f\x91\xa7";  // 18 bytes, one character
  const struct {
    const char* what;
    std::string text;
    std::string read;
  } cases[] = {
      {"256 letters", std::string(256, 'a'), std::string(256, 'a')},
      {"257 letters", std::string(257, 'a'), std::string(256, 'a')},
      {"letters with their marks", repeated(accented, 300), repeated(accented, 256)},
      {"ideographs", repeated("\xe9\x9b\xa8", 5000), repeated("\xe9\x9b\xa8", 256)},
      // 113 whole ones fill 2,034 of the 2,048 bytes a text keeps; the next one is not split.
      {"long characters", repeated(family, 300), repeated(family, 113)},
  };
  // The ideograph pieces are three bytes each, so 256 of them make 768 bytes; the character limit
  // cuts them, not the byte limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // For the long characters, a 114th would bring the text to 2,052 bytes, past the cap, so it is
    // dropped whole.
    EXPECT_EQ(readText(Value(c.text)), c.read);
  }
}

// Reading for a unit refuses only when current weather in that unit cannot be found. The
// observation must be an object, it must hold an object for that unit, and that object must have a
// temp. A temp of the wrong kind is still read, and the other unit's object may be absent.
TEST(WeatherRecordTest, aRefreshIsRefusedOnlyWithoutCurrentWeatherInItsUnit) {
  const std::vector<std::string> temp = {"conditionsshort", "observation", "imperial", "temp"};
  const struct {
    const char* what;
    Value document;
    const char* refusal;  // nullptr: read
  } cases[] = {
      {"whole", everyMember(), nullptr},
      {"a temperature as a word", editedAt(everyMember(), temp, Value("warm")), nullptr},
      {"a temperature of true", editedAt(everyMember(), temp, Value(true)), nullptr},
      {"no metric object",
       editedAt(everyMember(), {"conditionsshort", "observation", "metric"}, std::nullopt),
       nullptr},
      {"no imperial object",
       editedAt(everyMember(), {"conditionsshort", "observation", "imperial"}, std::nullopt),
       "no current weather: conditionsshort.observation has no imperial object"},
      {"an imperial list",
       editedAt(everyMember(), {"conditionsshort", "observation", "imperial"}, Value::array()),
       "no current weather: conditionsshort.observation has no imperial object"},
      {"no temperature", editedAt(everyMember(), temp, std::nullopt),
       "no current weather: conditionsshort.observation.imperial.temp is missing"},
      {"an observation as a text",
       editedAt(everyMember(), {"conditionsshort", "observation"}, Value("Fair")),
       "no current weather: conditionsshort.observation is not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With a unit, the read returns either the record or an error carrying a message; without a
    // unit, it returns the record itself.
    const auto read = readWeatherRecord(c.document, UnitSystem::imperial);
    if (!c.refusal) {
      ASSERT_TRUE(read.ok()) << read.error().message;
      // A read that passes the check gives exactly the record the unit-less read gives, so the
      // check changes nothing else.
      EXPECT_EQ(*read, readWeatherRecord(c.document));
    } else {
      ASSERT_FALSE(read.ok());
      // Each message names the path that failed, so the expected text tells which check refused
      // the document.
      EXPECT_EQ(read.error().message, c.refusal);
    }
  }
}

}  // namespace
}  // namespace corvane::shared

// What the deliverables take from the service: a weather document with every member they read,
// of the type they read it as, and nothing past the bounds.

#include "CorvaneShared/ServiceAnswer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane::shared {
namespace {

// Unity builds put the suites together: this name must not hide corvane::json.
using Json = nlohmann::json;

// The smallest document with every member read: one hour, two days (today's day part over).
Json weather() {
  auto units = [](Json metric, Json imperial) {
    return Json{{"metric", std::move(metric)}, {"imperial", std::move(imperial)}};
  };
  Json observation = {{"wx_phrase", "Fair"},
                      {"rh", 64},
                      {"wdir_cardinal", "NNE"},
                      {"uv_index", 7},
                      {"pressure_tend", 2}};
  observation.update(units({{"temp", 23.5},
                            {"min_temp", 18},
                            {"max_temp", 27},
                            {"feels_like", 26},
                            {"wspd", 12},
                            {"precip_total", 0.0}},
                           {{"temp", 74},
                            {"min_temp", 64},
                            {"max_temp", 81},
                            {"feels_like", 79},
                            {"wspd", 7},
                            {"precip_total", 0.0}}));
  Json hour = {{"fcst_valid", 1700000000},
               {"fcst_valid_local", "2023-11-15T07:13:20+0900"},
               {"phrase_32char", "Cloudy"},
               {"pop", 20}};
  hour.update(units({{"temp", 20}}, {{"temp", 68}}));
  Json today = {{"dow", "Wednesday"}, {"fcst_valid_local", "2023-11-15T07:00:00+0900"}};
  today.update(units({{"min_temp", 10}, {"max_temp", 20}}, {{"min_temp", 50}, {"max_temp", 68}}));
  Json tomorrow = today;
  tomorrow["dow"] = "Thursday";
  tomorrow["day"] = {{"phrase_32char", "Rain"}};
  tomorrow["sunrise"] = "2023-11-16T06:15:00+0900";
  tomorrow["moon_phase"] = "Waxing Crescent";
  return {{"conditionsshort", {{"observation", observation}}},
          {"fcsthourly24short", {{"forecasts", {hour}}}},
          {"fcstdaily10short", {{"forecasts", {today, tomorrow}}}}};
}

// weather() with the member at `pointer` set to `value`, or taken away with `erase`.
Json edited(const char* pointer, const Json& value, bool erase) {
  Json document = weather();
  const Json::json_pointer member(pointer);
  if (erase) {
    document.at(member.parent_pointer()).erase(member.back());
  } else {
    document[member] = value;
  }
  return document;
}

// The message of the refusal of `text`, or nullopt when it is taken.
std::optional<std::string> refusal(const std::string& text) {
  auto read = ServiceAnswer::weatherDocument(text);
  if (read.ok()) return std::nullopt;
  EXPECT_EQ(read.error().kind, foundation::ErrorKind::Parse);
  return read.error().message;
}

TEST(ServiceAnswerTest, aDocumentWithEveryMemberReadIsTakenWithWhatMayGoWithout) {
  const struct {
    const char* pointer;  // into weather()
    Json value;           // the null JSON value with `erase`
    bool erase;
  } cases[] = {
      {"/metadata", Json::object(), false},  // as the service sends it
      {"/fcsthourly24short/forecasts", Json::array(), false},
      {"/fcstdaily10short/forecasts", Json::array(), false},
      {"/fcstdaily10short/forecasts/0/metric/max_temp", nullptr, false},
      {"/fcstdaily10short/forecasts/1/imperial/min_temp", nullptr, true},
      {"/fcstdaily10short/forecasts/1/day", nullptr, false},
      {"/fcstdaily10short/forecasts/1/sunrise", "", false},
      {"/fcstdaily10short/forecasts/1/moon_phase", nullptr, false},
      {"/conditionsshort/observation/rh", 1e300, false},
      {"/metadata", {{"status_code", 200}}, false},
      {"/conditionsshort/observation/wx_phrase", std::string(1024, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(refusal(edited(c.pointer, c.value, c.erase).dump()), std::nullopt);
  }
}

TEST(ServiceAnswerTest, aDocumentWithoutAMemberReadOrOfTheWrongTypeIsRefusedByItsPath) {
  const struct {
    const char* pointer;
    Json value;
    bool erase;
    const char* message;
  } cases[] = {
      {"/conditionsshort", nullptr, true, "conditionsshort is missing"},
      {"/conditionsshort/observation", Json::array(), false,
       "conditionsshort.observation is not an object"},
      {"/conditionsshort/observation/rh", "64", false,
       "conditionsshort.observation.rh is not a number"},
      {"/conditionsshort/observation/rh", true, false,
       "conditionsshort.observation.rh is not a number"},
      {"/conditionsshort/observation/wx_phrase", 7, false,
       "conditionsshort.observation.wx_phrase is not a text"},
      {"/conditionsshort/observation/uv_index", nullptr, false,
       "conditionsshort.observation.uv_index is missing"},
      {"/conditionsshort/observation/imperial", nullptr, true,
       "conditionsshort.observation.imperial is missing"},
      {"/conditionsshort/observation/metric/temp", nullptr, false,
       "conditionsshort.observation.metric.temp is missing"},
      {"/fcsthourly24short/forecasts", Json::object(), false,
       "fcsthourly24short.forecasts is not an array"},
      {"/fcsthourly24short/forecasts/0", "Cloudy", false,
       "fcsthourly24short.forecasts[0] is not an object"},
      {"/fcsthourly24short/forecasts/0/pop", nullptr, true,
       "fcsthourly24short.forecasts[0].pop is missing"},
      {"/fcsthourly24short/forecasts/0/imperial/temp", "warm", false,
       "fcsthourly24short.forecasts[0].imperial.temp is not a number"},
      {"/fcstdaily10short", nullptr, true, "fcstdaily10short is missing"},
      {"/fcstdaily10short/forecasts/1/dow", nullptr, false,
       "fcstdaily10short.forecasts[1].dow is missing"},
      {"/fcstdaily10short/forecasts/1/metric/max_temp", "hot", false,
       "fcstdaily10short.forecasts[1].metric.max_temp is not a number"},
      {"/fcstdaily10short/forecasts/1/day", "Rain", false,
       "fcstdaily10short.forecasts[1].day is not an object"},
      {"/fcstdaily10short/forecasts/1/day/phrase_32char", nullptr, true,
       "fcstdaily10short.forecasts[1].day.phrase_32char is missing"},
      {"/fcstdaily10short/forecasts/1/sunset", 0, false,
       "fcstdaily10short.forecasts[1].sunset is not a text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(refusal(edited(c.pointer, c.value, c.erase).dump()),
              std::string("not a weather document: ") + c.message);
  }
}

TEST(ServiceAnswerTest, textsThatAreNoObjectOrPastABoundAreRefusedBeforeTheyAreRead) {
  Json longText = weather();
  longText["conditionsshort"]["observation"]["wdir_cardinal"] = std::string(1025, 'N');
  Json longName = weather();
  longName["metadata"][std::string(1025, 'k')] = 1;
  Json longList = weather();
  longList["fcsthourly24short"]["forecasts"] = Json::array();
  for (int i = 0; i < 65; ++i) longList["fcsthourly24short"]["forecasts"].push_back(Json::object());
  Json deep = weather();
  Json* level = &deep["metadata"];
  for (int i = 0; i < 16; ++i) level = &((*level)["nested"] = Json::object());
  Json large = weather();
  for (int i = 0; i < 200; ++i) large["metadata"]["m" + std::to_string(i)] = std::string(1000, 'x');

  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty object", "{}", "not a weather document: conditionsshort is missing"},
      {"array", "[]", "the answer is not a weather document"},
      {"null", "null", "the answer is not a weather document"},
      {"number", "42", "the answer is not a weather document"},
      {"not JSON", "{\"conditionsshort\":", "the answer is not a weather document"},
      {"empty", "", "the answer is not a weather document"},
      {"a 1025-byte text", longText.dump(),
       "the answer is past a bound: a text longer than 1024 bytes"},
      {"a 1025-byte member name", longName.dump(),
       "the answer is past a bound: a text longer than 1024 bytes"},
      {"65 hours", longList.dump(), "the answer is past a bound: a list of more than 64 items"},
      {"18 levels", deep.dump(), "the answer is past a bound: nested deeper than 16 levels"},
      {"200 KB", large.dump(), "the answer is past a bound: larger than 196608 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal(c.text), c.message);
  }
}

TEST(ServiceAnswerTest, anAnswerPastItsSizeIsRefusedBeforeDecryption) {
  const std::string largest(ServiceAnswer::kMaximumAnswerBytes, 'A');
  EXPECT_TRUE(ServiceAnswer::checkSize(largest).ok());
  const auto refused = ServiceAnswer::checkSize(largest + "A");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "the answer is larger than 262144 bytes");
}

TEST(ServiceAnswerTest, anAirQualityDocumentIsAnObjectWithinTheBounds) {
  EXPECT_TRUE(ServiceAnswer::airQualityDocument(R"({"data":{"aqi":57}})").ok());
  EXPECT_TRUE(ServiceAnswer::airQualityDocument("{}").ok());  // read as an index of 0
  for (const std::string& text :
       {std::string("[]"), std::string("null"),
        R"({"globalairquality":[{"source":")" + std::string(1025, 'm') + R"("}]})"}) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_FALSE(ServiceAnswer::airQualityDocument(text).ok());
  }
}

}  // namespace
}  // namespace corvane::shared

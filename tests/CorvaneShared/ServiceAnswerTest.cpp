// What the deliverables take from the service: every answer within the bounds that holds
// current weather, read leniently; nothing else.

#include "CorvaneShared/ServiceAnswer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/WeatherAnswers.h"

namespace corvane::shared {
namespace {

using testing::editedAt;
using testing::goodWeatherDocument;

std::string text(const json::Value& document) {
  return document.renderCompact().value();
}

TEST(ServiceAnswerTest, theDocumentsTheClientsReadAreTakenInEitherUnit) {
  for (const auto& c : testing::readDocuments()) {
    SCOPED_TRACE(c.what);
    const auto read = ServiceAnswer::weather(c.clear, UnitSystem::metric);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read->record, readWeatherRecord(json::parse(c.clear)));
    EXPECT_EQ(read->document, json::parse(c.clear));
  }
  // The imperial object stands on its own: a document without the metric one serves imperial.
  const std::string imperialOnly = text(
      editedAt(goodWeatherDocument(), {"conditionsshort", "observation", "metric"}, std::nullopt));
  EXPECT_TRUE(ServiceAnswer::weather(imperialOnly, UnitSystem::imperial).ok());
  EXPECT_EQ(ServiceAnswer::weather(imperialOnly, UnitSystem::metric).error().message,
            "no current weather: conditionsshort.observation has no metric object");
}

TEST(ServiceAnswerTest, onlyAnswersWithNothingToUseAreRefusedAndSayWhy) {
  auto cases = testing::refusedAnswers();
  // Past the size of answers, the client never decrypts it; read here, its document is past
  // the size of documents.
  for (auto& c : cases) {
    if (c.reason == "the answer is larger than 262144 bytes") {
      c.reason = "the answer is past a bound: larger than 196608 bytes";
    }
  }
  cases.push_back(
      {"missing temperature",
       text(editedAt(goodWeatherDocument(), {"conditionsshort", "observation", "metric", "temp"},
                     std::nullopt)),
       "no current weather: conditionsshort.observation.metric.temp is missing"});
  cases.push_back(
      {"an object for the temperature",
       text(editedAt(goodWeatherDocument(), {"conditionsshort", "observation", "metric", "temp"},
                     json::Value::object())),
       "no current weather: conditionsshort.observation.metric.temp is an object"});
  cases.push_back({"empty", "", "the answer is not a weather document"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = ServiceAnswer::weather(c.clear, UnitSystem::metric);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, foundation::ErrorKind::Parse);
    EXPECT_EQ(read.error().message, c.reason);
  }
}

TEST(ServiceAnswerTest, longTextsAndListsWithinTheSizeAreReadAsFarAsAnyoneShowsThem) {
  // A 150 KB text where a text is read, 65 hours and a 2,000-item list nobody reads: all within
  // the answer's size, and a text or list past them costs nothing more.
  json::Value document =
      editedAt(goodWeatherDocument(), {"conditionsshort", "observation", "wdir_cardinal"},
               json::Value(std::string(150 * 1024, 'N')));
  json::Value hours = json::Value::array();
  for (int i = 0; i < 65; ++i) hours.append(json::Value::object({{"pop", i}}));
  document = editedAt(document, {"fcsthourly24short", "forecasts"}, hours);
  json::Value unread = json::Value::array();
  for (int i = 0; i < 2000; ++i) unread.append(i);
  document = editedAt(document, {"metadata"}, unread);
  const auto read = ServiceAnswer::weather(text(document), UnitSystem::metric);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->record.current.windDirection, std::string(256, 'N'));
  EXPECT_EQ(read->record.hours.size(), 24u);
  EXPECT_EQ(read->record.hour(23).chanceOfRain, 23);
}

TEST(ServiceAnswerTest, anAnswerPastItsSizeIsRefusedBeforeDecryption) {
  const std::string largest(ServiceAnswer::kMaximumAnswerBytes, 'A');
  EXPECT_TRUE(ServiceAnswer::checkSize(largest).ok());
  const auto refused = ServiceAnswer::checkSize(largest + "A");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "the answer is larger than 262144 bytes");
}

TEST(ServiceAnswerTest, anAirQualityDocumentIsAnObjectWithinTheBoundsReadLeniently) {
  const auto second = ServiceAnswer::secondAirQuality(R"({"data":{"aqi":"57"}})");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->index, 57);
  EXPECT_EQ(ServiceAnswer::secondAirQuality("{}")->index, 0);
  const auto first = ServiceAnswer::firstAirQuality(R"({"globalairquality":[{"source":")" +
                                                    std::string(5000, 'm') + R"("}]})");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->source, std::string(256, 'm'));
  for (const std::string& clear : {std::string("[]"), std::string("null"), std::string("{")}) {
    SCOPED_TRACE(clear);
    EXPECT_EQ(ServiceAnswer::firstAirQuality(clear).error().message,
              "the answer is not an air-quality document");
  }
}

}  // namespace
}  // namespace corvane::shared

/*
 * Checks AirQualityDocument in three ways. First, its index from PM2.5 and PM10 at the edges of
 * the breakpoint bands. Second, that its two document shapes, built for one place at times within
 * the same hour, agree on the index and on every pollutant amount. Third, that its options can
 * force the mock source or a zero index, or leave documents out.
 */
#include "service/AirQualityDocument.h"

#include <gtest/gtest.h>

namespace corvane::service {
namespace {

using nlohmann::json;

// A fixed instant; adding 100 and 3000 seconds to it must still give identical values from both
// builders.
constexpr double kNow = 1705287600;
const Place kTokyoCentre = Place::fromDegrees(35.7, 139.7);

TEST(AirQualityDocumentTest, indexFollowsTheBreakpoints) {
  struct Case {
    double pm25;
    double pm10;
    int index;
  };
  // Band edges: 12.0 is the top of the first band at 50, 12.1 starts the next at 51, and 35.4 tops
  // its band at 100. With PM2.5 at 5, the PM10 of 155 drives the index to 101, and 600 is capped
  // at 500.
  for (Case c : {Case{0, 0, 0}, Case{12.0, 0, 50}, Case{12.1, 0, 51}, Case{35.4, 0, 100},
                 Case{55.5, 0, 151}, Case{5, 155, 101}, Case{600, 0, 500}}) {
    SCOPED_TRACE(c.pm25);
    EXPECT_EQ(AirQualityDocument::index(c.pm25, c.pm10), c.index);
  }
}

TEST(AirQualityDocumentTest, bothSourcesDescribeTheSameHour) {
  json first = AirQualityDocument::first(kTokyoCentre, kNow + 100, {});
  json second = AirQualityDocument::second(kTokyoCentre, kNow + 3000, {});
  const json& g = first["globalairquality"][0];
  EXPECT_NE(g["source"], "mock");
  int index = g["air_quality_idx"];
  EXPECT_GT(index, 0);
  EXPECT_LE(index, 500);
  const json& pollutants = g["pollutants"];
  ASSERT_EQ(pollutants.size(), 6u);
  const char* names[] = {"PM2.5", "PM10", "NO2", "SO2", "O3", "CO"};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(pollutants[i]["pollutant_name"], names[i]);
    // The first five amounts are whole numbers; CO, the last, is not.
    EXPECT_EQ(pollutants[i]["pollutant_amount"].is_number_integer(), i < 5);
  }
  const json& data = second["data"];
  EXPECT_EQ(data["aqi"], index);
  const char* keys[] = {"pm25", "pm10", "no2", "so2", "o3", "co"};
  // The second document's per-pollutant values must equal the first's amounts in the same order,
  // and its aqi equals the first's index.
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(data["iaqi"][keys[i]]["v"], pollutants[i]["pollutant_amount"]);
}

TEST(AirQualityDocumentTest, optionsGiveTheEdgeDocuments) {
  DocumentOptions options;
  options.airQualitySource = "mock";
  options.airQualityIndexZero = true;
  json first = AirQualityDocument::first(kTokyoCentre, kNow, options);
  EXPECT_EQ(first["globalairquality"][0]["source"], "mock");
  EXPECT_EQ(first["globalairquality"][0]["air_quality_idx"], 0);
  EXPECT_EQ(AirQualityDocument::second(kTokyoCentre, kNow, options)["data"]["aqi"], 0);

  // Naming each document's top-level key among the omitted products leaves an empty object.
  options.omittedProducts = {"globalairquality", "data"};
  EXPECT_EQ(AirQualityDocument::first(kTokyoCentre, kNow, options), json::object());
  EXPECT_EQ(AirQualityDocument::second(kTokyoCentre, kNow, options), json::object());
}

}  // namespace
}  // namespace corvane::service

#include "platform/location/OfflineGeocoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace corvane::location {
namespace {

class OfflineGeocoderTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

TEST_F(OfflineGeocoderTest, namesTheNearestCityOfTheBundledTableInTheRequestedLanguage) {
  ASSERT_TRUE(WorldCityIndex::shared()) << WorldCityIndex::shared().error().message;
  struct Case {
    double latitude, longitude;
    const char* language;
    const char* city;
    const char* country;
  };
  const Case cases[] = {
      {35.6895, 139.6917, "en", "Tokyo", "Japan"},      {35.70, 139.75, "zhcn", "东京", "日本"},
      {35.70, 139.75, "zh-Hans", "东京", "日本"},       {35.70, 139.75, "zhtw", "东京", "日本"},
      {51.50, -0.12, "en", "London", "United Kingdom"},
  };
  OfflineGeocoder geocoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.city) + " " + c.language);
    auto answer = geocoder.placemarks(c.latitude, c.longitude, c.language);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ((*answer)[0].name, c.city);
    EXPECT_EQ((*answer)[0].locality, c.city);
    EXPECT_EQ((*answer)[0].country, c.country);
    EXPECT_FALSE((*answer)[0].thoroughfare);
  }
}

TEST_F(OfflineGeocoderTest, nothingWithinReachGivesAnEmptyListNotAnError) {
  OfflineGeocoder geocoder;
  for (auto [lat, lon] : {std::pair{0.0, -140.0}, {-60.0, 0.0}, {std::nan(""), 10.0}}) {
    SCOPED_TRACE(std::to_string(lat) + "," + std::to_string(lon));
    auto answer = geocoder.placemarks(lat, lon, "en");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
  }
}

TEST_F(OfflineGeocoderTest, reachIsMeasuredAlongTheSurfaceAcrossCellsAndTheDateLine) {
  // Two cities either side of the 180th meridian and one far north, where a degree of
  // longitude is short; each query sits in a different grid cell from its answer.
  auto index = WorldCityIndex::fromText(R"([
    {"cityEn":"East","cityZh":"","countryEn":"A","countryZh":"","lat":"0.0","lon":"179.9"},
    {"cityEn":"West","cityZh":"西","countryEn":"B","countryZh":"乙","lat":"0.0","lon":"-179.5"},
    {"cityEn":"North","cityZh":"北","countryEn":"C","countryZh":"丙","lat":"78.2","lon":"15.6"},
    {"cityEn":"Broken","lat":"x","lon":"1"}, 42
  ])");
  ASSERT_TRUE(index);
  EXPECT_EQ((*index)->size(), 3u);
  OfflineGeocoder geocoder(*index);
  struct Case {
    double latitude, longitude;
    const char* language;
    const char* city;  // nullptr: no placemark
  };
  const Case cases[] = {
      {0.0, -179.95, "en", "East"},  // 17 km, across the date line
      {0.0, -179.75, "zhcn", "西"},  // West is nearer
      {0.0, 179.5, "zhcn", "East"},  // no Chinese name: the English one
      {0.0, 179.0, "en", nullptr},   // East is 100 km away
      {78.2, 17.5, "en", "North"},   // 43 km east, two cells over
      {78.2, 18.0, "en", nullptr},   // 54 km
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.latitude) + "," + std::to_string(c.longitude));
    auto answer = geocoder.placemarks(c.latitude, c.longitude, c.language);
    ASSERT_TRUE(answer);
    if (c.city == nullptr) {
      EXPECT_TRUE(answer->empty());
    } else {
      ASSERT_EQ(answer->size(), 1u);
      EXPECT_EQ((*answer)[0].locality, c.city);
    }
  }
}

TEST_F(OfflineGeocoderTest, answersLaterOnTheMainLoopAndReportsAnUnreadableTable) {
  struct Answer {
    std::optional<std::vector<Placemark>> placemarks;
    std::optional<foundation::Error> error;
  };
  std::vector<Answer> answers;
  auto record = [&](auto placemarks, auto error) {
    answers.push_back({std::move(placemarks), std::move(error)});
  };
  OfflineGeocoder good;
  good.reverseGeocode(35.6895, 139.6917, "en", record);
  OfflineGeocoder broken(WorldCityIndex::fromText(R"({"not": "an array"})"));
  broken.reverseGeocode(35.6895, 139.6917, "en", record);
  EXPECT_TRUE(answers.empty());  // never inside the call
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0].placemarks);
  EXPECT_EQ(answers[0].placemarks->at(0).locality, "Tokyo");
  EXPECT_FALSE(answers[0].error);
  EXPECT_FALSE(answers[1].placemarks);
  ASSERT_TRUE(answers[1].error);
  EXPECT_EQ(answers[1].error->kind, foundation::ErrorKind::Parse);
}

}  // namespace
}  // namespace corvane::location

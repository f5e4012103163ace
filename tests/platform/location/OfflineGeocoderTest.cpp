/*
 * Checks the offline reverse geocoder against the bundled place index and the small text fixture
 * through two entry points. placemarks returns its list within the call. reverseGeocode hands its
 * answer to a callback only once the test drives the main loop with runUntilIdle. Each case gives
 * a point and a localisation, then compares the single placemark's name, locality, areas and
 * country with expected strings. Points with no place within reach, or off the globe, give an
 * empty list rather than an error, while an index that failed to parse surfaces its Parse error
 * through the callback.
 */
#include "platform/location/OfflineGeocoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/location/PlaceFixture.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::location {
namespace {

using Text = std::optional<std::string>;

// Each test gets its own environment, whose runUntilIdle drains the main loop where
// reverseGeocode's callbacks run.
class OfflineGeocoderTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

// The app's own index names places everywhere, China included, and gives the name, the
// locality and the administrative area their own values.
TEST_F(OfflineGeocoderTest, namesPlacesOfTheBundledIndexInTheRequestedLanguage) {
  // Stops the test at once, printing the load error, if the bundled index could not be read, since
  // every case below answers from it.
  ASSERT_TRUE(PlaceIndex::shared()) << PlaceIndex::shared().error().message;
  // A null administrativeArea marks a place where no administrative area is expected, as for
  // Macau.
  struct Case {
    double latitude, longitude;
    const char* language;
    const char* name;
    const char* locality;
    const char* administrativeArea;
    const char* country;
  };
  // The same points recur under several spellings of the localisation (en, zhcn, zh-Hans, zh-Hant,
  // zhtw), so each spelling must pick its own script for every field.
  const Case cases[] = {
      {39.9042, 116.4074, "en", "Beijing", "Beijing", "Beijing", "China"},
      {39.9042, 116.4074, "zhcn", "北京", "北京", "北京市", "中国"},
      // In Shibuya: the neighbourhood, the city it belongs to, the prefecture.
      {35.658, 139.7016, "en", "Hatsudai", "Tokyo", "Tokyo", "Japan"},
      {35.658, 139.7016, "zh-Hans", "初台", "东京", "东京都", "日本"},
      {35.4437, 139.638, "en", "Yokohama", "Yokohama", "Kanagawa", "Japan"},
      {35.658, 139.7016, "zh-Hant", "初臺", "東京", "東京都", "日本"},
      {25.033, 121.5654, "zhtw", "臺北", "臺北", "Taiwan", "臺灣"},
      {22.1987, 113.5439, "en", "Macau", "Macau", nullptr, "Macao SAR China"},
      {51.5, -0.12, "en", "Lambeth", "London", "England", "United Kingdom"},
  };
  // Default-constructed, the geocoder answers from the bundled index checked above.
  OfflineGeocoder geocoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.latitude) + "," + std::to_string(c.longitude) + " " + c.language);
    auto answer = geocoder.placemarks(c.latitude, c.longitude, c.language);
    ASSERT_TRUE(answer);
    // A point on land within reach gives exactly one placemark.
    ASSERT_EQ(answer->size(), 1u);
    const Placemark& place = (*answer)[0];
    EXPECT_EQ(place.name, c.name);
    EXPECT_EQ(place.locality, c.locality);
    // The null pointer becomes nullopt first, because a std::string cannot be built from a null
    // char pointer.
    EXPECT_EQ(place.administrativeArea,
              c.administrativeArea ? Text(c.administrativeArea) : std::nullopt);
    EXPECT_EQ(place.country, c.country);
    // No street is expected; these answers stop at the named place.
    EXPECT_FALSE(place.thoroughfare);
  }
}

// The bundled index loads off the main thread; whether it is in yet or not, answers come later,
// on the main loop, in the order asked.
TEST_F(OfflineGeocoderTest, answersOverTheBundledIndexComeLaterAndInOrder) {
  OfflineGeocoder geocoder;
  std::vector<std::string> names;
  // The last point, on the open Pacific, has no place within reach, yet must still answer, with an
  // empty list.
  for (auto [lat, lon] : {std::pair{39.9042, 116.4074}, {35.4437, 139.638}, {0.0, -140.0}}) {
    geocoder.reverseGeocode(lat, lon, "en", [&names](auto placemarks, auto error) {
      ASSERT_FALSE(error);
      ASSERT_TRUE(placemarks);
      // "-" records an empty list and "?" a placemark without a name, so the vector shows both the
      // order and the outcome of each answer.
      names.push_back(placemarks->empty() ? "-" : placemarks->front().name.value_or("?"));
    });
  }
  // Checked before the loop runs, so an answer delivered inside reverseGeocode itself would fail
  // here.
  EXPECT_TRUE(names.empty()) << "never inside the call";
  env.runUntilIdle();
  EXPECT_EQ(names, (std::vector<std::string>{"Beijing", "Yokohama", "-"}));
}

// Sea far from land (0,-140 in the Pacific, -60,0 in the Southern Ocean), a NaN latitude and a
// latitude past the pole must all succeed with no placemark.
TEST_F(OfflineGeocoderTest, theOpenSeaAndPointsOffTheGlobeGiveAnEmptyListNotAnError) {
  OfflineGeocoder geocoder;
  for (auto [lat, lon] :
       {std::pair{0.0, -140.0}, {-60.0, 0.0}, {std::nan(""), 10.0}, {95.0, 0.0}}) {
    SCOPED_TRACE(std::to_string(lat) + "," + std::to_string(lon));
    auto answer = geocoder.placemarks(lat, lon, "en");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
  }
}

TEST_F(OfflineGeocoderTest, aPointBelongsToTheCityAroundItAndIsNamedAfterTheNearestPlace) {
  // The fixture makes the distances below known in advance.
  auto index = PlaceIndex::fromText(fixtures::kPlaceFixture);
  ASSERT_TRUE(index) << index.error().message;
  // Built over a given index, the geocoder answers from it instead of the bundled one.
  OfflineGeocoder geocoder(*index);
  struct Case {
    const char* what;
    double latitude, longitude;
    const char* language;
    // nullopt in any of these fields means the placemark must leave that field unset.
    Text name, locality, subLocality, subAdministrativeArea, administrativeArea, country;
  };
  // The first point is about 90 m from Hatsudai and about 1.5 km from Tokyo's centre, so it takes
  // Hatsudai's name and its sub-area Shibuya-ku yet Tokyo as locality. The Mitaka point is some 12
  // km from Tokyo but only metres from Mitaka, which keeps the locality. The Hamlet point is 0.005
  // degrees (about 560 m) north of Hamlet, which has no area, so only name, locality and country
  // are set.
  const Case cases[] = {
      {"a neighbourhood within the reach of a big city", 35.6770, 139.6850, "en", "Hatsudai",
       "Tokyo", "Hatsudai", "Shibuya-ku", "Tokyo", "Japan"},
      {"the same in Chinese; an area without a Chinese name keeps its English one", 35.6770,
       139.6850, "zhcn", "初台", "东京", "初台", "Shibuya-ku", "东京都", "日本"},
      {"a suburb city is its own locality though the big city reaches it", 35.6840, 139.5600, "en",
       "Mitaka", "Mitaka", std::nullopt, std::nullopt, "Tokyo", "Japan"},
      {"a section of a city is never a locality", 48.8860, 2.3430, "zhcn", "Montmartre", "巴黎",
       "Montmartre", std::nullopt, "法兰西岛", "法国"},
      {"a village far from any city", 45.0050, 10.0000, "en", "Hamlet", "Hamlet", std::nullopt,
       std::nullopt, std::nullopt, "France"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = geocoder.placemarks(c.latitude, c.longitude, c.language);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 1u);
    const Placemark& place = (*answer)[0];
    EXPECT_EQ(place.name, c.name);
    EXPECT_EQ(place.locality, c.locality);
    EXPECT_EQ(place.subLocality, c.subLocality);
    EXPECT_EQ(place.subAdministrativeArea, c.subAdministrativeArea);
    EXPECT_EQ(place.administrativeArea, c.administrativeArea);
    EXPECT_EQ(place.country, c.country);
  }
}

// Distances are great-circle kilometres, so a point just west of the 180th meridian can be named
// after a place just east of it, and far north a few degrees of longitude are only tens of
// kilometres.
TEST_F(OfflineGeocoderTest, reachIsMeasuredAlongTheSurfaceAcrossCellsAndTheDateLine) {
  auto index = PlaceIndex::fromText(fixtures::kPlaceFixture);
  ASSERT_TRUE(index) << index.error().message;
  OfflineGeocoder geocoder(*index);
  struct Case {
    double latitude, longitude;
    const char* language;
    const char* name;  // nullptr: no placemark
  };
  // On the equator a degree is about 111 km. From -179.95, Eastpoint at 179.9 is 0.15 degrees (17
  // km) away and Westpoint at -179.5 is 0.45. From 179.0 Eastpoint is 0.9 degrees (100 km) away.
  // At 78.2 north a degree of longitude is about 22.7 km, so Northpoint at 15.6 is 43 km from 17.5
  // and 54 km from 18.0. Together with the 44.5 km found from 179.5, the cases put the reach past
  // 44 km and short of 54 km.
  const Case cases[] = {
      {0.0, -179.95, "en", "Eastpoint"},  // 17 km, across the date line
      {0.0, -179.75, "zhcn", "西角"},     // Westpoint is nearer
      {0.0, 179.5, "zhcn", "Eastpoint"},  // no Chinese name: the English one
      {0.0, 179.0, "en", nullptr},        // Eastpoint is 100 km away
      {78.2, 17.5, "en", "Northpoint"},   // 43 km east, two cells over
      {78.2, 18.0, "en", nullptr},        // 54 km
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.latitude) + "," + std::to_string(c.longitude));
    auto answer = geocoder.placemarks(c.latitude, c.longitude, c.language);
    ASSERT_TRUE(answer);
    // A null name expects success with an empty list, not an error.
    if (c.name == nullptr) {
      EXPECT_TRUE(answer->empty());
    } else {
      ASSERT_EQ(answer->size(), 1u);
      EXPECT_EQ((*answer)[0].name, c.name);
    }
  }
}

// reverseGeocode reports both outcomes through its callback: a list with no error, or no list with
// the index's load error.
TEST_F(OfflineGeocoderTest, answersLaterOnTheMainLoopAndReportsAnUnreadableIndex) {
  struct Answer {
    std::optional<std::vector<Placemark>> placemarks;
    std::optional<foundation::Error> error;
  };
  std::vector<Answer> answers;
  // Takes both arguments by value and moves them into the vector, so each answer can be inspected
  // after the loop has run.
  auto record = [&](auto placemarks, auto error) {
    answers.push_back({std::move(placemarks), std::move(error)});
  };
  OfflineGeocoder good;
  good.reverseGeocode(35.6895, 139.6917, "en", record);
  // "x" is not a count, so fromText fails, and the geocoder is built over that failed result; the
  // failure shows only when the geocoder is asked.
  OfflineGeocoder broken(PlaceIndex::fromText("countries x\n"));
  broken.reverseGeocode(35.6895, 139.6917, "en", record);
  EXPECT_TRUE(answers.empty());  // never inside the call
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0].placemarks);
  // Tokyo's own centre point names Tokyo as its locality.
  EXPECT_EQ(answers[0].placemarks->at(0).locality, "Tokyo");
  EXPECT_FALSE(answers[0].error);
  EXPECT_FALSE(answers[1].placemarks);
  ASSERT_TRUE(answers[1].error);
  EXPECT_EQ(answers[1].error->kind, foundation::ErrorKind::Parse);
}

}  // namespace
}  // namespace corvane::location

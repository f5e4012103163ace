/*
 * Checks TimeZoneLookup, which answers the zone of the nearest known place, or GMT when no place
 * lies within kReachKilometres. Fixed cities test the shared data at borders, the antimeridian and
 * the poles. A seeded random world compares the lookup with a brute-force great-circle scan. Small
 * texts pin down the parser's form: a zones count and names, then a places count and lines of
 * latitude, longitude and zone index, with the coordinates in hundredths of a degree.
 */
#include "platform/location/TimeZoneLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/TimeZoneInfo.h"

namespace corvane::location {
namespace {

// A named point and the zone expected there; the name only labels failures.
struct KnownPoint {
  const char* name;
  double latitude;
  double longitude;
  const char* zone;
};

TEST(TimeZoneLookup, answersKnownPlacesWithTheirZones) {
  const KnownPoint points[] = {
      {"Tokyo", 35.6895, 139.6917, "Asia/Tokyo"},
      {"London", 51.5074, -0.1278, "Europe/London"},
      {"New York", 40.7128, -74.0060, "America/New_York"},
      {"Sydney", -33.8688, 151.2093, "Australia/Sydney"},
      {"Kolkata", 22.5726, 88.3639, "Asia/Kolkata"},
      {"Reykjavik", 64.1466, -21.9426, "Atlantic/Reykjavik"},
      {"Honolulu", 21.3069, -157.8583, "Pacific/Honolulu"},
      {"Beijing", 39.9042, 116.4074, "Asia/Shanghai"},
      {"Hong Kong", 22.3193, 114.1694, "Asia/Hong_Kong"},
      // Both sides of the Rhine: Strasbourg is French, Kehl across the bridge German.
      {"Strasbourg", 48.5734, 7.7521, "Europe/Paris"},
      {"Kehl", 48.5726, 7.8156, "Europe/Berlin"},
      // Both sides of the US–Mexico border.
      {"El Paso", 31.7619, -106.4850, "America/Denver"},
      {"Tijuana", 32.5149, -117.0382, "America/Tijuana"},
      {"San Diego", 32.7157, -117.1611, "America/Los_Angeles"},
      // Either side of the antimeridian.
      {"Suva", -18.1416, 178.4419, "Pacific/Fiji"},
      {"Anadyr", 64.7337, 177.4968, "Asia/Anadyr"},
      {"Apia", -13.8333, -171.7667, "Pacific/Apia"},
      // Sea near an island takes the island's zone.
      {"off Oahu", 21.0, -158.4, "Pacific/Honolulu"},
      {"far South Pacific", -30.0, -120.0, "GMT"},
      {"North Pole", 90.0, 0.0, "GMT"},
  };
  // shared() gives one lookup over the bundled data, used by each test here.
  const auto& lookup = TimeZoneLookup::shared();
  for (const auto& point : points) {
    SCOPED_TRACE(point.name);
    EXPECT_EQ(lookup.zoneIdentifier(point.latitude, point.longitude), point.zone);
  }
}

TEST(TimeZoneLookup, normalisesCoordinatesOutsideTheirRange) {
  const auto& lookup = TimeZoneLookup::shared();
  // Longitudes wrap by whole turns, so 360 or 720 degrees away gives the same zone.
  EXPECT_EQ(lookup.zoneIdentifier(-18.1416, 178.4419 - 360.0), "Pacific/Fiji");
  EXPECT_EQ(lookup.zoneIdentifier(35.6895, 139.6917 + 720.0), "Asia/Tokyo");
  // A latitude past the pole answers as the pole itself, and NaN or infinite input answers GMT
  // rather than failing.
  EXPECT_EQ(lookup.zoneIdentifier(-95.0, 0.0), lookup.zoneIdentifier(-90.0, 0.0));
  EXPECT_EQ(lookup.zoneIdentifier(std::numeric_limits<double>::quiet_NaN(), 0.0), "GMT");
  EXPECT_EQ(lookup.zoneIdentifier(0.0, std::numeric_limits<double>::infinity()), "GMT");
}

// The city list shows GMT for a zone the date library does not know, so every zone the
// data can answer must be one that ICU here knows.
TEST(TimeZoneLookup, answersOnlyZonesTheDateLibraryKnows) {
  const auto& lookup = TimeZoneLookup::shared();
  // The floors of 300 zones and 10,000 places keep the loop below from passing trivially over an
  // empty list.
  ASSERT_GT(lookup.zones().size(), 300u);
  ASSERT_GT(lookup.placeCount(), 10000u);
  for (const auto& zone : lookup.zones()) {
    EXPECT_TRUE(foundation::TimeZoneInfo::isKnownIdentifier(zone)) << zone;
  }
}

// Mean radius of the Earth; dividing the reach by it turns kilometres into the central angle that
// angleBetween returns.
constexpr double kEarthRadiusKilometres = 6371.0088;

// Haversine formula, returning the central angle between two points in radians. The min keeps asin
// defined when rounding pushes sqrt(a) a hair above 1 for nearly antipodal points.
double angleBetween(double lat1, double lon1, double lat2, double lon2) {
  constexpr double k = std::numbers::pi / 180.0;
  const double a =
      std::pow(std::sin((lat2 - lat1) * k / 2), 2) +
      std::cos(lat1 * k) * std::cos(lat2 * k) * std::pow(std::sin((lon2 - lon1) * k / 2), 2);
  return 2 * std::asin(std::min(1.0, std::sqrt(a)));
}

// The grid search must find exactly the place a scan of every place finds, also near the
// poles and across the antimeridian, and must say "GMT" exactly past the reach.
TEST(TimeZoneLookup, findsTheSameNearestPlaceAsAFullScan) {
  // Fixed seed, so every run builds the same world and the same queries.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> latitude(-9000, 9000);
  std::uniform_int_distribution<int> longitude(-18000, 18000);
  struct Place {
    double latitude;
    double longitude;
    int zone;
  };
  std::vector<Place> places;
  std::string text = "# synthetic\nzones 7\nZ0\nZ1\nZ2\nZ3\nZ4\nZ5\nZ6\n";
  for (int i = 0; i < 1500; ++i) {
    // Sparse everywhere, dense in one band and around both poles.
    int lat = latitude(random);
    if (i % 3 == 1) lat = 4000 + lat / 20;
    if (i % 10 == 2) lat = (lat < 0 ? -8500 : 8500) + lat / 18;
    const int lon = longitude(random);
    // Zones cycle through the seven names, so neighbouring places often differ in zone.
    places.push_back({lat / 100.0, lon / 100.0, i % 7});
  }
  // The text holds integer hundredths, and lround undoes the division by 100, so the lookup and
  // the scan see the same places.
  text += "places " + std::to_string(places.size()) + "\n";
  for (const auto& p : places) {
    text += std::to_string(std::lround(p.latitude * 100)) + " " +
            std::to_string(std::lround(p.longitude * 100)) + " " + std::to_string(p.zone) + "\n";
  }
  const auto lookup = TimeZoneLookup::fromText(text);
  ASSERT_TRUE(lookup.ok()) << lookup.error().message;

  // The reach as an angle in radians, comparable with angleBetween.
  const double reach = TimeZoneLookup::kReachKilometres / kEarthRadiusKilometres;
  // 1e-6 radians is about 6 m at the Earth's radius.
  const double tolerance = 1e-6;  // the lookup keeps its places in single precision
  std::uniform_real_distribution<double> anyLatitude(-90.0, 90.0);
  std::uniform_real_distribution<double> anyLongitude(-180.0, 180.0);
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    double lat = anyLatitude(random);
    // Every fourth query moves to 84 to 90 degrees in its own hemisphere; -37.2 becomes -(84 +
    // 1.2) = -85.2.
    if (i % 4 == 0) lat = std::copysign(84.0 + std::fmod(std::abs(lat), 6.0), lat);
    // Every fifth query sits within a degree of the antimeridian on the side given by latitude's
    // sign; latitude 12.3 gives longitude 179.3, and -12.3 gives -179.3.
    const double lon = i % 5 == 0 ? std::copysign(179.0 + std::fmod(std::abs(lat), 1.0), lat)
                                  : anyLongitude(random);
    double best = std::numeric_limits<double>::infinity();
    for (const auto& p : places)
      best = std::min(best, angleBetween(lat, lon, p.latitude, p.longitude));
    // A nearest place within tolerance of the reach could fall either side of it, so the query is
    // skipped.
    if (std::abs(best - reach) < tolerance) continue;
    std::vector<std::string> acceptable;
    if (best > reach)
      acceptable.emplace_back("GMT");
    else {
      // Any place tied with the nearest, within tolerance, is acceptable, since single-precision
      // storage may tip the choice.
      for (const auto& p : places) {
        if (angleBetween(lat, lon, p.latitude, p.longitude) <= best + tolerance) {
          acceptable.push_back("Z" + std::to_string(p.zone));
        }
      }
    }
    const auto zone = lookup->zoneIdentifier(lat, lon);
    EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), zone), acceptable.end())
        << "at " << lat << ", " << lon << " got " << zone << ", expected " << acceptable.front();
    ++compared;
  }
  // At most 100 of the 3000 queries may be skipped; more would leave little compared.
  EXPECT_GT(compared, 2900);
}

TEST(TimeZoneLookup, readsItsTextForm) {
  // Paris's place at 48.58, 7.75 and Berlin's at 48.57, 7.82 straddle the Rhine, and each query
  // lies clearly nearer one of them.
  const auto lookup = TimeZoneLookup::fromText(
      "# two places\n"
      "zones 2\nEurope/Paris\nEurope/Berlin\n"
      "places 2\n4858 775 0\n4857 782 1\n");
  ASSERT_TRUE(lookup.ok()) << lookup.error().message;
  EXPECT_EQ(lookup->zones(), (std::vector<std::string>{"Europe/Paris", "Europe/Berlin"}));
  EXPECT_EQ(lookup->placeCount(), 2u);
  EXPECT_EQ(lookup->zoneIdentifier(48.58, 7.70), "Europe/Paris");
  EXPECT_EQ(lookup->zoneIdentifier(48.57, 7.85), "Europe/Berlin");
}

TEST(TimeZoneLookup, refusesMalformedText) {
  struct Case {
    const char* name;
    const char* text;
    const char* line;
  };
  // A missing line is reported on the line after the last one read, and surplus text where it
  // starts. Coordinates must be integers within 9000 and 18000 hundredths either way, and a zone
  // name may not hold a space.
  const Case cases[] = {
      {"empty", "", "line 1"},
      {"no zone header", "Europe/Paris\n", "line 1"},
      {"fewer zones than announced", "zones 2\nEurope/Paris\n", "line 3"},
      {"zone with a space", "zones 1\nEurope/Paris x\n", "line 2"},
      {"no places header", "zones 1\nUTC\n1 2 0\n", "line 3"},
      {"fewer places than announced", "zones 1\nUTC\nplaces 2\n1 2 0\n", "line 5"},
      {"zone index past the zones", "zones 1\nUTC\nplaces 1\n1 2 1\n", "line 4"},
      {"latitude past the pole", "zones 1\nUTC\nplaces 1\n9001 0 0\n", "line 4"},
      {"longitude past 180", "zones 1\nUTC\nplaces 1\n0 -18001 0\n", "line 4"},
      {"decimal coordinates", "zones 1\nUTC\nplaces 1\n1.5 2 0\n", "line 4"},
      {"missing field", "zones 1\nUTC\nplaces 1\n1 2\n", "line 4"},
      {"text after the places", "zones 1\nUTC\nplaces 1\n1 2 0\n3 4 0\n", "line 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lookup = TimeZoneLookup::fromText(c.text);
    ASSERT_FALSE(lookup.ok());
    EXPECT_EQ(lookup.error().kind, foundation::ErrorKind::Parse);
    EXPECT_NE(lookup.error().message.find(c.line), std::string::npos) << lookup.error().message;
  }
}

TEST(TimeZoneLookup, answersGmtWithoutAnyPlace) {
  // Empty tables parse, and with no place in reach every point answers GMT.
  const auto lookup = TimeZoneLookup::fromText("zones 0\nplaces 0\n");
  ASSERT_TRUE(lookup.ok());
  EXPECT_EQ(lookup->zoneIdentifier(35.0, 139.0), "GMT");
}

}  // namespace
}  // namespace corvane::location

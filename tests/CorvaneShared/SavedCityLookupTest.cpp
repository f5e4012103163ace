/*
 * Tests SavedCityLookup::find. It looks up a city name among the saved locations that the app
 * writes to its group's defaults under "Key_LocationData". It returns the coordinates of every
 * matching row in row order, an empty list when nothing matches, and nullopt when the defaults
 * cannot be opened. The fixture sets the app group through ServiceSettings and writes through its
 * own UserDefaults on the group's defaults file, as the app would from its own process. reads()
 * counts member file reads, so a test can check what a repeated lookup reads again.
 */
#include "CorvaneShared/SavedCityLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneShared/AppGroupReader.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/SavedCities.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::shared {
namespace {

using foundation::UserDefaults;
using Coordinates = SavedCityLookup::Coordinates;

class SavedCityLookupTest : public ::testing::Test {
 protected:
  SavedCityLookupTest() {
    ServiceSettings settings;
    // writer() builds its path from this same group name, so the two must match.
    settings.appGroup = "group.test.lookup";
    ServiceSettings::setCurrent(settings);
  }
  // The app's writes, through defaults of their own, as another process makes them.
  UserDefaults writer() {
    return UserDefaults(env_.deviceDir() / "AppGroup" / "group.test.lookup" / "defaults.json");
  }
  std::uint64_t reads() { return AppGroupReader::suite()->memberFileReads(); }
  testing::TestEnvironment env_;
};

TEST_F(SavedCityLookupTest, findsEveryRowOfTheNameHoweverItIsWritten) {
  {
    auto app = writer();
    // The text ends in an unterminated row, yet the rows before it are still found. Rows that are
    // bare strings or have a non-string city are skipped, key order does not matter, and escaped
    // text is compared after unescaping.
    app.set("Key_LocationData", R"([
      {"location_city": "Osaka", "latitude": 34.69, "longitude": 135.5},
      "Osaka",
      {"location_city": "Z\u00fcrich", "latitude": 47.37, "longitude": 8.54},
      {"latitude": 1, "longitude": 2, "location_city": "Say \"hi\""},
      {"location_city": 7, "latitude": 3, "longitude": 4},
      {"location_city": "Osaka", "latitude": 34.7, "longitude": 135.6, "tags": ["{", "}"]},
      {"location_city": "Osaka"
      ])");
    ASSERT_TRUE(app.synchronize());
  }
  const struct {
    const char* name;
    std::vector<Coordinates> found;
  } cases[] = {
      {"Osaka", {{34.69, 135.5}, {34.7, 135.6}}},
      {"Zürich", {{47.37, 8.54}}},
      {"Say \"hi\"", {{1, 2}}},
      {"7", {}},
      {"Nara", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "7" finds nothing, since that row's city is the number 7, not text.
    EXPECT_EQ(SavedCityLookup::find(c.name), c.found);
  }
  UserDefaults::setSuitesUnavailableForTesting(true);
  // No match gives an empty list, while defaults that cannot be opened give nullopt.
  EXPECT_EQ(SavedCityLookup::find("Osaka"), std::nullopt);
}

// A widget asks at every timeline: the list is read once for a name, and after the app changed
// one row, only the runs that changed are read again.
TEST_F(SavedCityLookupTest, readsOnlyWhatChangedSinceTheLastLookup) {
  auto name = [](int i) { return "City " + std::to_string(i); };
  {
    auto app = writer();
    testing::storeSavedCities(app, 2000, name);
  }
  const auto first = SavedCityLookup::find("City 1500");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (std::vector<Coordinates>{{34.68, 135.8}}));
  const std::uint64_t all = reads();
  // The first lookup reads more than ten member files.
  EXPECT_GT(all, 10u);

  EXPECT_EQ(SavedCityLookup::find("City 1500"), first);
  EXPECT_EQ(reads(), all);

  {
    auto app = writer();
    testing::storeSavedCities(
        app, 2000, [&name](int i) { return i == 700 ? std::string("City 1500") : name(i); });
  }
  // Row 700 now has the same name, so two rows match, in row order, and both carry the same
  // coordinates here. At most two files are read again.
  EXPECT_EQ(SavedCityLookup::find("City 1500"),
            (std::vector<Coordinates>{{34.68, 135.8}, {34.68, 135.8}}));
  EXPECT_LE(reads() - all, 2u);
}

}  // namespace
}  // namespace corvane::shared

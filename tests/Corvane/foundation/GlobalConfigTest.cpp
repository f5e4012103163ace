/*
 * Tests the strings that GlobalConfig derives: service URLs built from the current
 * ServiceSettings, store links, the feedback mail body, localised captions, and the world-city
 * table validator and its loading. The fixture installs one fixed set of settings before each
 * test. Afterwards it resets them and clears the device-info provider, so every fixture test sees
 * the same base URL, secret and store host in any order. The world-city tests use plain TEST
 * because they need no service settings, and the loading test builds its own environment so that
 * no table has been read before it.
 */
#include "Corvane/foundation/GlobalConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using shared::ServiceSettings;

const std::string kSecret = "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqr";

class GlobalConfigTest : public ::testing::Test {
 protected:
  GlobalConfigTest() {
    ServiceSettings settings;
    settings.baseURL = "https://127.0.0.1:8443";
    settings.apiSecret = kSecret;
    settings.storeScheme = "market";
    settings.storeHost = "store.test";
    // The URL and store-link getters in these tests read whatever setCurrent installed, so this
    // must run before any of them.
    ServiceSettings::setCurrent(settings);
  }
  ~GlobalConfigTest() override {
    ServiceSettings::resetCurrent();
    // An empty provider removes the fake device that the feedback test installs, so it cannot leak
    // into later tests.
    GlobalConfig::setDeviceInfoProvider({});
  }
  testing::TestEnvironment env_;
};

TEST_F(GlobalConfigTest, serviceUrlsCarryTheSettingsAndOneDecimalCoordinates) {
  const std::string token = GlobalConfig::tokenURL();
  EXPECT_EQ(token,
            "https://127.0.0.1:8443/app/corvane/v2/gettoken.aspx?id=6499000001&secret=" + kSecret);

  // Coordinates are rounded to one decimal: 35.689499 becomes 35.7 and 139.691711 becomes 139.7.
  const std::string weather = GlobalConfig::weatherURL(35.689499, 139.691711);
  const std::string suffix = "&latitude=35.7&longitude=139.7";
  ASSERT_TRUE(weather.ends_with(suffix));
  std::string expectedPrefix = token;
  // 13 is the length of "gettoken.aspx". The weather URL must equal the token URL with only the
  // page name swapped, followed by the coordinate suffix.
  expectedPrefix.replace(expectedPrefix.find("gettoken.aspx"), 13, "getweather.aspx");
  EXPECT_EQ(weather.substr(0, weather.size() - suffix.size()), expectedPrefix);

  // -2.100006 formats as "-2.1". -0.04 rounds to "-0.0", keeping its sign instead of becoming
  // "0.0".
  EXPECT_TRUE(GlobalConfig::airQualityURL(-2.100006, -0.04)
                  .ends_with("getairquality.aspx?id=6499000001&secret=" + kSecret +
                             "&latitude=-2.1&longitude=-0.0"));
  EXPECT_NE(GlobalConfig::airQualityFallbackURL(1, 2).find("/getairquality2.aspx?id="),
            std::string::npos);

  const std::string ip = GlobalConfig::ipAddressURL();
  // The IP-address URL takes no coordinates, so nothing follows the secret.
  EXPECT_EQ(ip.find("&latitude="), std::string::npos);
  EXPECT_TRUE(ip.ends_with("getipaddress.aspx?id=6499000001&secret=" + kSecret));
}

TEST_F(GlobalConfigTest, storeLinksUseTheConfiguredSchemeAndHost) {
  // Only the review link uses the configured scheme; both store links are https with the
  // configured host.
  EXPECT_EQ(GlobalConfig::reviewURL(), "market://store.test/app/id6499000001?action=write-review");
  EXPECT_EQ(GlobalConfig::appStoreURL(), "https://store.test/app/id6499000001");
  EXPECT_EQ(GlobalConfig::appStoreURLChina(), "https://store.test/cn/app/id6499000001");
}

TEST_F(GlobalConfigTest, feedbackMailBodyDescribesAppAndDevice) {
  GlobalConfig::setDeviceInfoProvider([] {
    return DeviceInfo{.name = "desk",
                      .model = "iPhone",
                      .systemName = "Linux",
                      .systemVersion = "6.1.0",
                      .modelDescription = "iPhone 13 Pro"};
  });
  const std::string body = GlobalConfig::feedbackMailBody();
  // Six newlines come before a single comma-joined line of app name, version, model description
  // and system version. The device name, model and system name are not included.
  EXPECT_EQ(body, "\n\n\n\n\n\n" + GlobalConfig::appDisplayName() + ",Version " +
                      GlobalConfig::appVersion() + ",iPhone 13 Pro,6.1.0");
  // Exactly three commas means no field added a separator of its own.
  EXPECT_EQ(std::count(body.begin(), body.end(), ','), 3);
  EXPECT_EQ(GlobalConfig::versionText(), "Version " + GlobalConfig::appVersion());
  EXPECT_FALSE(GlobalConfig::appVersion().empty());
}

TEST_F(GlobalConfigTest, captionsAreLocalisedAndMissingKeysShowThemselves) {
  // A key with no translation falls back to the key text itself.
  EXPECT_EQ(GlobalConfig::localizedString("No Such Caption Key"), "No Such Caption Key");
  EXPECT_EQ(GlobalConfig::beaufortNames()[0], GlobalConfig::localizedString("Calm"));
  // The Beaufort table runs from index 0 (Calm) to 12 (Hurricane force).
  EXPECT_EQ(GlobalConfig::beaufortNames()[12], GlobalConfig::localizedString("Hurricane force"));
  EXPECT_EQ(GlobalConfig::captionAirQualityIndex(), GlobalConfig::airQualityCaptions()[0]);
  EXPECT_EQ(GlobalConfig::feedbackMailSubject(),
            GlobalConfig::appName() + " - " + GlobalConfig::feedbackText());
}

TEST(GlobalConfigWorldCities, validatorChecksFormAndUniqueIds) {
  // A valid record has these eight members in this order, each one a string.
  const std::string tokyo =
      R"({"id":"JP1850147","cityEn":"Tokyo","cityZh":"东京","countryCode":"JP",)"
      R"("countryEn":"Japan","countryZh":"日本","lat":"35.689499","lon":"139.691711"})";
  const std::string reordered =
      R"({"cityEn":"Tokyo","id":"JP1","cityZh":"东京","countryCode":"JP",)"
      R"("countryEn":"Japan","countryZh":"日本","lat":"35.6","lon":"139.6"})";
  const std::string numberLat =
      R"({"id":"JP2","cityEn":"Tokyo","cityZh":"东京","countryCode":"JP",)"
      R"("countryEn":"Japan","countryZh":"日本","lat":35.6,"lon":"139.6"})";
  // The closing brace of tokyo is replaced with one extra member.
  const std::string extraMember = tokyo.substr(0, tokyo.size() - 1) + R"(,"x":"y"})";

  // An empty array is valid with zero records; the fallback 99 would expose a failed result.
  EXPECT_EQ(GlobalConfig::validateWorldCities("[]").valueOr(99), 0u);
  EXPECT_EQ(GlobalConfig::validateWorldCities("[" + tokyo + "]").valueOr(0), 1u);
  // The rejected inputs are a duplicate id, reordered members, a numeric lat, an extra member, a
  // non-array root and truncated text.
  for (const std::string& bad :
       {"[" + tokyo + "," + tokyo + "]", "[" + reordered + "]", "[" + numberLat + "]",
        "[" + extraMember + "]", std::string("{}"), std::string("[")}) {
    SCOPED_TRACE(bad.substr(0, 40));
    EXPECT_FALSE(GlobalConfig::validateWorldCities(bad).ok());
  }
}

TEST(GlobalConfigWorldCities, tableIsReadOnceFromTheBundleResource) {
  testing::TestEnvironment env;  // no table read before in this process
  // The fixture resources directory holds a table of three records.
  foundation::Bundle::setResourceDirectoryForTesting(CORVANE_FOUNDATION_FIXTURES "/resources");
  const std::string& first = GlobalConfig::worldCitiesJSON();
  // The directory is cleared before the second call, so matching addresses below show that the
  // text was kept rather than read again.
  foundation::Bundle::setResourceDirectoryForTesting({});
  EXPECT_EQ(GlobalConfig::validateWorldCities(first).valueOr(0), 3u);
  // Kept for the life of the process: the same text, not a new read.
  EXPECT_EQ(&GlobalConfig::worldCitiesJSON(), &first);
}

TEST(GlobalConfigWorldCities, shippedTableHasTheRecordForm) {
  const auto path = foundation::Bundle::main().pathForResource("world-cities", "json");
  // The test is skipped rather than failed when the build has no table.
  if (!path) GTEST_SKIP() << "no world-city table in the resources";
  const auto text = foundation::DeviceDirectory::readFile(*path);
  ASSERT_TRUE(text.ok());
  const auto records = GlobalConfig::validateWorldCities(*text);
  ASSERT_TRUE(records.ok()) << records.error().message;
  EXPECT_GT(*records, 0u);
  // The record count is attached to the test result as a property.
  RecordProperty("records", std::to_string(*records));
}

}  // namespace
}  // namespace corvane::app

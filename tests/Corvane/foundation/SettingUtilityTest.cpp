/*
 * Tests how SettingUtility reads and seeds the stored settings. When the stored "appVersion" is
 * missing or differs from the bundle's short version string, construction writes the language's
 * default temperature unit and "street_hide", then records the bundle version. When the versions
 * match, it reads the user's stored values. The destructor clears the localization override and
 * the shared defaults, so each test starts from an empty store.
 */
#include "Corvane/foundation/SettingUtility.h"

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using foundation::Bundle;
using foundation::UserDefaults;

class SettingUtilityTest : public ::testing::Test {
 protected:
  ~SettingUtilityTest() override {
    Bundle::setPreferredLocalizationForTesting(std::nullopt);
    UserDefaults::resetSharedInstancesForTesting();
  }
  // Yields "" when the bundle has no short version string, so comparisons still have a value.
  static std::string bundleVersion() {
    return Bundle::main().infoString("CFBundleShortVersionString").value_or("");
  }

  testing::TestEnvironment env;
  std::shared_ptr<UserDefaults> defaults = UserDefaults::standard();
};

TEST_F(SettingUtilityTest, firstCreationWritesTheLanguageDefaults) {
  struct Case {
    const char* localization;  // language code in the comment
    const char* unit;
  };
  // By language: "zh-Hant" and "zh-Hans-US" get Celsius, while "en-US", "zh-TW" and "tr" get
  // Fahrenheit.
  const Case cases[] = {
      {"zh-Hant", "temperature_c"},     // zhtw
      {"zh-Hans-US", "temperature_c"},  // zhcn
      {"en-US", "temperature_f"},       // en
      {"zh-TW", "temperature_f"},       // cn
      {"tr", "temperature_f"},          // tr
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    // Removing "appVersion" makes every round a first creation. The stored temperature and street
    // are there to show they get overwritten, not kept.
    defaults->remove("appVersion");
    defaults->set("temperature", std::string("something the user chose"));
    defaults->set("street", std::string("street_show"));
    Bundle::setPreferredLocalizationForTesting(c.localization);

    // Building the object writes the defaults back to the store, which the next two expectations
    // read directly.
    const SettingUtility settings;
    EXPECT_EQ(settings.temperature, c.unit);
    EXPECT_EQ(settings.street, "street_hide");
    EXPECT_EQ(defaults->string("temperature"), c.unit);
    EXPECT_EQ(defaults->string("appVersion"), bundleVersion());
  }
}

// The first creation records the version. The second then keeps the unit the user stored, and
// loadValue reads that raw key.
TEST_F(SettingUtilityTest, laterCreationsInTheSameVersionKeepTheUsersChoice) {
  Bundle::setPreferredLocalizationForTesting("en");
  EXPECT_EQ(SettingUtility().temperature, "temperature_f");
  defaults->set("temperature", std::string("temperature_c"));  // the unit switch
  EXPECT_EQ(SettingUtility().temperature, "temperature_c");
  EXPECT_EQ(SettingUtility::loadValue(SettingUtility::kTemperatureKey), "temperature_c");
}

TEST_F(SettingUtilityTest, anUpdateResetsTheUnitToTheLanguageDefault) {
  Bundle::setPreferredLocalizationForTesting("en");
  // A stored version other than the bundle's counts as an update, so the stored Celsius is
  // replaced by English's Fahrenheit.
  defaults->set("appVersion", std::string("0.9"));
  defaults->set("temperature", std::string("temperature_c"));
  EXPECT_EQ(SettingUtility().temperature, "temperature_f");
}

TEST_F(SettingUtilityTest, valuesThatAreNotTextReadEmpty) {
  // The matching version stops any defaults being written. A non-text value then reads as "", and
  // so does a key never set.
  defaults->set("appVersion", bundleVersion());
  defaults->set("temperature", 1);
  const SettingUtility settings;
  EXPECT_EQ(settings.temperature, "");
  EXPECT_EQ(settings.street, "");  // absent
}

}  // namespace
}  // namespace corvane::app

/*
 * Builds the common setup for the widget-extension tests. It generates one RSA key pair per test
 * program and provides helpers that turn clear text or a JSON document into Base64 ciphertext made
 * with the public half. It also supplies sample weather and air-quality documents, and a fixture
 * whose constructor installs service settings carrying the matching private key. The constructor
 * makes those settings current before it resets the user-default suites and switches to the
 * extension bundle. The destructor undoes these steps in reverse, so every test starts from the
 * same settings, suites and locale.
 */
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaPublicKey.h"

namespace corvane::widget::test {

// C++ guarantees a function-local static is initialized once, even under concurrent first calls,
// so the key generation runs a single time and every caller gets the same pair.
const security::RsaKeyPairDer& testKeys() {
  static const security::RsaKeyPairDer keys = security::generateRsaKeyPair(1024).value();
  return keys;
}

std::string encrypted(std::string_view clear) {
  // The public half is parsed from its DER bytes on each call. With a 1024-bit key, each PKCS#1
  // block holds at most 128 − 11 = 117 clear bytes, so a 300-byte body becomes three blocks before
  // the result is Base64-encoded.
  auto key = security::RsaPublicKey::fromDer(testKeys().publicKeyDer).value();
  return security::base64Encode(security::encryptPkcs1Blocks(key, clear).value());
}

std::string encryptedDocument(const json::Value& document) {
  // Compact rendering keeps the clear text short, so fewer 117-byte blocks are encrypted.
  return encrypted(document.renderCompact().value());
}

// Only the metric temperature and the phrase vary, so a test can tell a drawn 30 or -5 from the
// fixed values around it.
json::Value weatherDocument(double temp, const char* phrase) {
  json::Value metric = json::Value::object({{"temp", temp},
                                            {"feels_like", 25},
                                            {"min_temp", 24},
                                            {"max_temp", 31},
                                            {"wspd", 21},
                                            {"precip_total", 0}});
  // The imperial block is fixed and not derived from temp, so weatherDocument(30) still reports 75
  // in imperial.
  json::Value imperial = json::Value::object({{"temp", 75},
                                              {"feels_like", 77},
                                              {"min_temp", 75},
                                              {"max_temp", 88},
                                              {"wspd", 13},
                                              {"precip_total", 0}});
  json::Value observation = json::Value::object({{"wx_phrase", phrase},
                                                 {"rh", 73},
                                                 {"wdir_cardinal", "NNE"},
                                                 {"uv_index", 3},
                                                 {"pressure_tend", 0},
                                                 {"metric", metric},
                                                 {"imperial", imperial}});
  // The single hourly entry's pop of 2 and the observation's precip_total of 0 are the figures
  // behind the header's "rain 2 % + 0.0".
  json::Value hour = json::Value::object({{"pop", 2},
                                          {"fcst_valid", 1662044400},
                                          {"fcst_valid_local", "2022-09-01T23:00:00+0800"},
                                          {"phrase_32char", "Cloudy"},
                                          {"metric", json::Value::object({{"temp", 24}})},
                                          {"imperial", json::Value::object({{"temp", 75}})}});
  json::Value day = json::Value::object(
      {{"dow", "Thursday"},
       {"fcst_valid_local", "2022-09-01T07:00:00+0800"},
       {"metric", json::Value::object({{"min_temp", 24}, {"max_temp", 31}})},
       {"imperial", json::Value::object({{"min_temp", 75}, {"max_temp", 88}})}});
  // Each forecast list sits in an object under "forecasts" and holds just the one entry built
  // above.
  return json::Value::object(
      {{"conditionsshort", json::Value::object({{"observation", observation}})},
       {"fcsthourly24short", json::Value::object({{"forecasts", json::Value::array({hour})}})},
       {"fcstdaily10short", json::Value::object({{"forecasts", json::Value::array({day})}})}});
}

// The one source entry sits in a one-element array under "globalairquality", with a single
// pollutant whose amount is 12.
json::Value firstAirQualityDocument(long long index, const char* source) {
  return json::Value::object(
      {{"globalairquality", json::Value::array({json::Value::object(
                                {{"air_quality_idx", index},
                                 {"source", source},
                                 {"pollutants", json::Value::array({json::Value::object(
                                                    {{"pollutant_amount", 12}})})}})})}});
}

// The private key is stored as Base64 of the DER bytes from testKeys(). It is the partner of the
// key encrypted() uses, so documents made by these helpers decrypt under these settings.
ExtensionTest::ExtensionTest() {
  shared::ServiceSettings settings;
  settings.baseURL = std::string(kBaseURL);
  settings.apiSecret = std::string(kSecret);
  settings.privateKey = security::base64Encode(testKeys().privateKeyDer);
  shared::ServiceSettings::setCurrent(settings);
  foundation::UserDefaults::resetSharedInstancesForTesting();
  useExtensionBundle();
  // Pinning en-US keeps localized texts independent of the machine running the tests.
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
}

// Clears the localization override, makes the suites available again, resets them and drops the
// settings, so no test inherits another's state.
ExtensionTest::~ExtensionTest() {
  foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
  foundation::UserDefaults::setSuitesUnavailableForTesting(false);
  foundation::UserDefaults::resetSharedInstancesForTesting();
  shared::ServiceSettings::resetCurrent();
}

// The suite is looked up by the current settings' app group on each call. ASSERT_TRUE inside a
// void helper ends only this helper, not the calling test, when no suite is returned.
void ExtensionTest::setAppGroup(std::string_view key, const json::Value& value) {
  auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
  ASSERT_TRUE(suite);
  suite->set(key, value);
  suite->synchronize();
}

// Each of the four keys is written and saved on its own. The unit goes under "temperatureUint",
// spelled like the record field of the same name.
void ExtensionTest::setAppPlace(std::string_view latitude, std::string_view longitude,
                                std::string_view location, std::string_view unit) {
  setAppGroup("latitude", latitude);
  setAppGroup("longitude", longitude);
  setAppGroup("location", location);
  setAppGroup("temperatureUint", unit);
}

// Starts from the family's own environment and overrides only the OS version and the
// container-background flag. The header's defaults are 17.0.0 with the background shown.
widgets::Environment environment(widgets::WidgetFamily family, widgets::OSVersion os, bool shown) {
  widgets::Environment e = widgets::Environment::forFamily(family);
  e.osVersion = os;
  e.showsWidgetContainerBackground = shown;
  return e;
}

}  // namespace corvane::widget::test

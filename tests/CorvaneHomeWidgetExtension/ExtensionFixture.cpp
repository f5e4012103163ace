#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaPublicKey.h"

namespace corvane::widget::test {

const security::RsaKeyPairDer& testKeys() {
  static const security::RsaKeyPairDer keys = security::generateRsaKeyPair(1024).value();
  return keys;
}

std::string encrypted(std::string_view clear) {
  auto key = security::RsaPublicKey::fromDer(testKeys().publicKeyDer).value();
  return security::base64Encode(security::encryptPkcs1Blocks(key, clear).value());
}

std::string encryptedDocument(const json::Value& document) {
  return encrypted(document.renderCompact().value());
}

ExtensionTest::ExtensionTest() {
  shared::ServiceSettings settings;
  settings.baseURL = std::string(kBaseURL);
  settings.apiSecret = std::string(kSecret);
  settings.privateKey = security::base64Encode(testKeys().privateKeyDer);
  shared::ServiceSettings::setCurrent(settings);
  foundation::UserDefaults::resetSharedInstancesForTesting();
  useExtensionBundle();
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
}

ExtensionTest::~ExtensionTest() {
  foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
  foundation::UserDefaults::setSuitesUnavailableForTesting(false);
  foundation::UserDefaults::resetSharedInstancesForTesting();
  shared::ServiceSettings::resetCurrent();
}

void ExtensionTest::setAppGroup(std::string_view key, const json::Value& value) {
  auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
  ASSERT_TRUE(suite);
  suite->set(key, value);
  suite->synchronize();
}

void ExtensionTest::setAppPlace(std::string_view latitude, std::string_view longitude,
                                std::string_view location, std::string_view unit) {
  setAppGroup("latitude", latitude);
  setAppGroup("longitude", longitude);
  setAppGroup("location", location);
  setAppGroup("temperatureUint", unit);
}

widgets::Environment environment(widgets::WidgetFamily family, widgets::OSVersion os, bool shown) {
  widgets::Environment e = widgets::Environment::forFamily(family);
  e.osVersion = os;
  e.showsWidgetContainerBackground = shown;
  return e;
}

}  // namespace corvane::widget::test

/*
 * Tests the PublicFunction helpers: language codes from the preferred localisation, weather phrase
 * and weekday tables, the notched and classic phone lists, one-time version detection in user
 * defaults, date and number formatting, hex conversion, device-token logging and response
 * decryption. Tests override process-wide state through testing setters. The fixture destructor
 * resets each of those overrides, so the tests do not depend on their order.
 */
#include "Corvane/foundation/PublicFunction.h"

#include <gtest/gtest.h>

#include <string>

#include "Corvane/foundation/GlobalConfig.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "platform/system/DeviceModel.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using foundation::Bundle;
using foundation::UserDefaults;
using Bytes = PublicFunction::ByteList;

class PublicFunctionTest : public ::testing::Test {
 protected:
  ~PublicFunctionTest() override {
    Bundle::setPreferredLocalizationForTesting(std::nullopt);
    system::DeviceModel::setCurrentForTesting(std::nullopt);
    GlobalConfig::setDeviceInfoProvider({});
    foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
    UserDefaults::resetSharedInstancesForTesting();
    shared::ServiceSettings::resetCurrent();
  }
  testing::TestEnvironment env_;
};

TEST_F(PublicFunctionTest, languageCodeFromThePreferredLocalisation) {
  // The mapping is not a simple prefix rule. "zh-Hant" gives zhtw but "zh-Hant-TW" gives en; the
  // regions TW and HK give cn; "zh-Hans-HK" gives en; "tur" and "tr" both give tr; anything
  // unmatched gives en.
  const std::pair<const char*, const char*> cases[] = {
      {"zh-Hant", "zhtw"},    {"zh-TW", "cn"},      {"zh-HK", "cn"},      {"zh-Hant-CN", "cn"},
      {"zh-Hans-US", "zhcn"}, {"zh-Hans-HK", "en"}, {"en", "en"},         {"en-US", "en"},
      {"tur", "tr"},          {"tr", "tr"},         {"zh-Hant-TW", "en"}, {"fr-FR", "en"},
  };
  for (const auto& [localization, code] : cases) {
    SCOPED_TRACE(localization);
    Bundle::setPreferredLocalizationForTesting(localization);
    EXPECT_EQ(PublicFunction::currentLanguageCode(), code);
  }
}

TEST_F(PublicFunctionTest, phraseHelpersUseTheSharedTablesAndLocalisedWeekdays) {
  EXPECT_EQ(PublicFunction::weatherIconName("Partly Cloudy"), "031-cloudy-2");
  EXPECT_EQ(PublicFunction::weekdayShortName("Monday"), GlobalConfig::weekdayMon());
  EXPECT_EQ(PublicFunction::weekdayShortName("Sunday"), GlobalConfig::weekdaySun());
  // Only full English day names map; an abbreviation gives an empty string.
  EXPECT_EQ(PublicFunction::weekdayShortName("Mon"), "");
  foundation::ConsoleCapture console;
  EXPECT_EQ(PublicFunction::localizedWeatherPhrase("Fog"), Bundle::main().localizedString("Fog"));
  // Looking up this phrase writes exactly one console line.
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(PublicFunctionTest, notchedAndClassicPhoneLists) {
  using system::Model;
  struct Case {
    Model model;
    bool simulator;
    bool notched;
    bool classic;
  };
  // The simulator flag still counts as notched. iPhone 11, 14 and SE2 are on neither list, iPhone
  // 8 Plus is the only classic case here, and iPad and Unknown are on neither.
  const Case cases[] = {
      {Model::iPhoneX, false, true, false},        {Model::iPhone12mini, true, true, false},
      {Model::iPhone13ProMax, false, true, false}, {Model::iPhone11, false, false, false},
      {Model::iPhone14, false, false, false},      {Model::iPhoneSE2, false, false, false},
      {Model::iPhone8Plus, false, false, true},    {Model::iPhone6sPlus, false, false, false},
      {Model::iPadPro11, false, false, false},     {Model::Unknown, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(system::DeviceModel::name(c.model)));
    system::DeviceModel::setCurrentForTesting(c.model, c.simulator);
    EXPECT_EQ(PublicFunction::isNotchedPhone(), c.notched);
    EXPECT_EQ(PublicFunction::isClassicPhone(), c.classic);
  }
}

TEST_F(PublicFunctionTest, newAppVersionIsTrueOncePerVersion) {
  const auto defaults = UserDefaults::standard();
  // The first call stores the bundle's short version string and reports true; a repeat call
  // reports false.
  EXPECT_TRUE(PublicFunction::isNewAppVersion());
  EXPECT_EQ(defaults->string("appVersion"),
            Bundle::main().infoString("CFBundleShortVersionString"));
  EXPECT_FALSE(PublicFunction::isNewAppVersion());
  defaults->set("appVersion", "0.9.0");  // as left by the previous version
  EXPECT_TRUE(PublicFunction::isNewAppVersion());
  EXPECT_FALSE(PublicFunction::isNewAppVersion());
  // A stored value that is not text is treated as absent, so the next call reports true again.
  defaults->set("appVersion", 1);  // not text: counts as no stored version
  EXPECT_TRUE(PublicFunction::isNewAppVersion());
}

TEST_F(PublicFunctionTest, userDefaultsStringReadsTextOnly) {
  const auto defaults = UserDefaults::standard();
  defaults->set("street", "street_show");
  defaults->set("count", 3);
  EXPECT_EQ(PublicFunction::userDefaultsString("street"), "street_show");
  // A non-text value gives "", the same as a missing key.
  EXPECT_EQ(PublicFunction::userDefaultsString("count"), "");
  EXPECT_EQ(PublicFunction::userDefaultsString("absent"), "");
}

TEST_F(PublicFunctionTest, datesAndNumbers) {
  // 23:00 at +0800 is 15:00 UTC, which is 1662044400. A date with no time part is rejected.
  EXPECT_EQ(PublicFunction::parseISODate("2022-09-01T23:00:00+0800"), 1662044400.0);
  EXPECT_EQ(PublicFunction::parseISODate("2022-09-01"), std::nullopt);
  // The first argument is the number of decimals. -0.04 at one decimal keeps its minus sign.
  EXPECT_EQ(PublicFunction::formatNumber(1, -0.04), "-0.0");
  EXPECT_EQ(PublicFunction::formatNumber(1, 0), "0.0");
  EXPECT_EQ(PublicFunction::formatNumber(2, 31.236), "31.24");
}

TEST_F(PublicFunctionTest, hexConversions) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  // An optional lowercase "0x" is dropped, then digits are paired from the left, and a lone last
  // digit becomes its own byte: "0A1" gives 0x0A, 0x01 and "abc" gives 0xAB, 0x0C. An uppercase
  // prefix, a bare prefix, non-hex digits, spaces or empty text all give no bytes.
  const Case cases[] = {
      {"0x0A1", {0x0A, 0x01}},
      {"abc", {0xAB, 0x0C}},
      {"ff00", {0xFF, 0x00}},
      {"FfaA", {0xFF, 0xAA}},
      {"0X12", {}},
      {"0x", {}},
      {"0xzz", {}},
      {"12 34", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PublicFunction::parseHexBytes(c.text), c.bytes);
    // The data path must agree with parseHexBytes for every case, failures included.
    EXPECT_EQ(PublicFunction::bytesFromData(PublicFunction::dataFromHex(c.text)), c.bytes);
  }
  // The output uses two lowercase digits per byte.
  EXPECT_EQ(PublicFunction::hexFromBytes({0x0A, 0xFF}), "0aff");
  EXPECT_EQ(PublicFunction::hexFromData(PublicFunction::dataFromHex("0x00Be")), "00be");
}

TEST_F(PublicFunctionTest, deviceTokenLogIsSixLines) {
  GlobalConfig::setDeviceInfoProvider([] {
    return DeviceInfo{.name = "desk",
                      .model = "iPhone",
                      .systemName = "Linux",
                      .systemVersion = "6.1.0",
                      .modelDescription = "iPhone 13 Pro"};
  });
  // The zone sits at -03:30 in November, which is -12600 seconds.
  foundation::TimeZoneInfo::setCurrentForTesting("America/St_Johns");  // -03:30 in November
  foundation::ConsoleCapture console;
  PublicFunction::logDeviceToken("0aff");
  // The lines are the device name, the token, the zone id, the offset in seconds, the offset in
  // whole hours with -3.5 truncated to -3, and finally the model, system name, system version and
  // model description joined by commas.
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"desk", "0aff", "America/St_Johns", "-12600",
                                                       "-3", "iPhone,Linux,6.1.0,iPhone 13 Pro"}));
}

TEST_F(PublicFunctionTest, decryptResponseUsesTheKeyOfTheSettings) {
  // The document is encrypted in PKCS#1 blocks with a fresh 1024-bit public key, then
  // base64-encoded, to form the response.
  auto pair = security::generateRsaKeyPair(1024);
  ASSERT_TRUE(pair.ok());
  auto publicKey = security::RsaPublicKey::fromDer(pair->publicKeyDer);
  ASSERT_TRUE(publicKey.ok());
  const std::string document = R"({"observation":{"wx_phrase":"Fair"}})";
  const auto blocks = security::encryptPkcs1Blocks(*publicKey, document);
  ASSERT_TRUE(blocks.ok());
  const std::string answer = security::base64Encode(*blocks);

  // With no private key in the current settings, decryption yields an empty string.
  EXPECT_EQ(PublicFunction::decryptResponse(answer), "");  // no key configured
  shared::ServiceSettings settings;
  settings.privateKey = security::base64Encode(pair->privateKeyDer);
  shared::ServiceSettings::setCurrent(settings);
  EXPECT_EQ(PublicFunction::decryptResponse(answer), document);
  // Passing the key explicitly gives the same document as reading it from the settings.
  EXPECT_EQ(PublicFunction::decryptResponse(answer, settings.privateKey), document);
}

}  // namespace
}  // namespace corvane::app

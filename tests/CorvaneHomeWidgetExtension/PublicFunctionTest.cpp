// The extension's phrase tables, language code, app-group reader, decryption, dates and
// number texts.

#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

namespace corvane::widget {
namespace {

using test::ExtensionTest;

class PublicFunctionTest : public ExtensionTest {};

// Each phrase is looked up as a whole row first, case and all; only a phrase with no row is
// searched for keywords, in a fixed order, and one matching neither gives "blank", the empty
// phrase included.
TEST_F(PublicFunctionTest, symbolNamesComeFromExactRowsThenKeywordsThenBlank) {
  struct Case {
    const char* phrase;
    const char* symbol;
  };
  const Case cases[] = {
      {"Mostly Cloudy", "smoke"},             // a row
      {"Mostly Cloudy/Wind", "cloud"},        // no row: keyword "cloud"
      {"Clear", "cloud"},                     // as the table has it
      {"Clear/Wind", "wind"},                 // a row
      {"Clear and windy", "wind.circle"},     // "wind" is tried before "clear"
      {"Light Rain Shower", "cloud.rain"},    // keyword "shower"
      {"Heavy Thunderstorms", "cloud.bolt"},  // keyword "thunder"
      {"partly cloudy", "cloud"},             // rows are exact: keyword
      {"Chance Rain", "rain"},
      {"Chancerain", "rain"},
      {"Fog", "fog"},
      {"Sunny", "sun.max"},
      {"Squalls", "tornado"},
      {"Sleat", "snowflake"},
      {"Icy sleat", "snowflake.circle"},
      {"Blowing Dust", "blank"},
      {"", "blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    EXPECT_EQ(PublicFunction::weatherSymbolName(c.phrase), c.symbol);
  }
  // The icon names keep the same exact rows: "Partly Cloudy" finds its row, while the lowercase
  // phrase misses it and gets a different icon.
  EXPECT_EQ(PublicFunction::weatherIconName("Partly Cloudy"), "031-cloudy-2");
  EXPECT_EQ(PublicFunction::weatherIconName("partly cloudy"), "031-cloud");
}

// Each call prints one console line holding its English result, even for the empty phrase, whose
// line is empty; a phrase with no translation comes back unchanged in both languages.
TEST_F(PublicFunctionTest, localizedPhrasesUseTheKeyTableAndPrintOneLineEach) {
  struct Case {
    const char* phrase;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {"Tstorms", "Thunderstorms", "雷雨"},
      {"Chance Tstorms", "Chance Thunderstorms", "可能雷雨"},
      {"Partlycloudy", "Partly Cloudy", "局部多云"},
      {"Fair", "Fair", "晴好"},
      {"Blowing Dust", "Blowing Dust", "Blowing Dust"},  // untranslated: the key itself
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    // Clearing here drops the line printed by the previous case's Chinese call, so exactly one
    // line is expected from this case's English call.
    console.clear();
    EXPECT_EQ(PublicFunction::localizedWeatherPhrase(c.phrase), c.english);
    EXPECT_EQ(console.lines(), std::vector<std::string>{c.english});
    foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
    EXPECT_EQ(PublicFunction::localizedWeatherPhrase(c.phrase), c.chinese);
  }
}

// Shortening keeps the last two characters of a Chinese phrase, so the seven-character "上午多雲下午晴"
// shows "午晴". Text of two characters or fewer and text that is not Chinese are left whole, and so
// is every text under zh-TW and en-US, whose codes are cn and en.
TEST_F(PublicFunctionTest, onlyChineseTextIsShortenedAndOnlyUnderChineseCodes) {
  // An e followed by a combining mark: two code points shown as one character, which counts once
  // when the last two are kept.
  const std::string eAcute = "e\xCC\x81";
  struct Case {
    const char* localization;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"zh-Hans", "局部多云", "多云"},
      {"zh-Hant", "上午多雲下午晴", "午晴"},
      {"zh-Hans", "晴好", "晴好"},  // two characters stay
      {"zh-Hans", "雾", "雾"},
      {"zh-Hans", "Fair", "Fair"},  // untranslated English is never cut
      {"zh-Hans", "Blowing Dust", "Blowing Dust"},
      {"zh-Hans", "小雨 e" + eAcute, "e" + eAcute},  // a mark stays with its letter
      {"zh-TW", "局部多雲", "局部多雲"},             // "cn" is no shortening code
      {"en-US", "局部多云", "局部多云"},
      {"zh-Hans", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.localization) + " " + c.text);
    foundation::Bundle::setPreferredLocalizationForTesting(c.localization);
    EXPECT_EQ(PublicFunction::shortenChinesePhrase(c.text), c.shown);
  }
}

// Rows match the whole identifier, case included, and anything without a row gets "en". So
// zh-hans, which differs from zh-Hans only in case, gets "en", and zh-Hant-TW gets "en" although
// zh-Hant and zh-TW both have rows.
TEST_F(PublicFunctionTest, languageCodesFollowTheExactRows) {
  struct Case {
    const char* localization;
    const char* code;
  };
  const Case cases[] = {
      {"en-US", "en"},        {"en-CN", "en"},      {"zh-Hans", "zhcn"},  {"zh-Hans-CN", "zhcn"},
      {"zh-Hans-US", "zhcn"}, {"zh-Hant", "zhtw"},  {"zh-Hant-CN", "cn"}, {"zh-TW", "cn"},
      {"zh-HK", "cn"},        {"zh-Hant-TW", "en"}, {"zh-Hant-HK", "en"}, {"tr", "en"},
      {"tur", "en"},          {"zh-hans", "en"},    {"fr", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localization);
    foundation::Bundle::setPreferredLocalizationForTesting(c.localization);
    EXPECT_EQ(PublicFunction::currentLanguageCode(), c.code);
  }
}

TEST_F(PublicFunctionTest, appGroupJSONIsNullUnlessATextParses) {
  EXPECT_TRUE(PublicFunction::loadAppGroupJSON("Key_LocationData").isNull());
  setAppGroup("Key_LocationData", R"([{"location_city": "Osaka"}])");
  EXPECT_EQ(PublicFunction::loadAppGroupJSON("Key_LocationData")[0]["location_city"].asText(),
            "Osaka");
  setAppGroup("Key_LocationData", "not json");
  EXPECT_TRUE(PublicFunction::loadAppGroupJSON("Key_LocationData").isNull());
  // A value stored as anything but text (the app stores text) is no document.
  setAppGroup("Key_LocationData", json::Value::array({json::Value::object({{"a", 1}})}));
  EXPECT_TRUE(PublicFunction::loadAppGroupJSON("Key_LocationData").isNull());
  // The value now parses, so the null that follows comes only from the app group's suite being
  // unavailable.
  setAppGroup("Key_LocationData", "[]");
  foundation::UserDefaults::setSuitesUnavailableForTesting(true);
  EXPECT_TRUE(PublicFunction::loadAppGroupJSON("Key_LocationData").isNull());
}

TEST_F(PublicFunctionTest, decryptsWithTheSettingsKeyAndGivesNothingOnAnyFailure) {
  const std::string text(118, 'x');  // two blocks: 117 + 1 bytes
  EXPECT_EQ(PublicFunction::decryptResponse(test::encrypted(text)), text);

  std::string broken = test::encrypted(text);
  // A line break inside the Base64 text is not skipped: the whole answer fails and gives the empty
  // text.
  broken.insert(10, "\n");
  EXPECT_EQ(PublicFunction::decryptResponse(broken), "");
  // Well-formed Base64 whose bytes are not ciphertext for the key also gives the empty text.
  EXPECT_EQ(PublicFunction::decryptResponse(security::base64Encode(std::string(200, 'a'))), "");
  EXPECT_EQ(PublicFunction::decryptResponse("not base64!"), "");

  // Another key's answer fails outright, not into random bytes.
  auto other = security::generateRsaKeyPair(1024).value();
  auto settings = shared::ServiceSettings::current();
  // The settings hold the private key as Base64 of its DER bytes.
  settings.privateKey = security::base64Encode(other.privateKeyDer);
  shared::ServiceSettings::setCurrent(settings);
  EXPECT_EQ(PublicFunction::decryptResponse(test::encrypted(text)), "");

  // An empty answer never reads the key: a broken key changes nothing for it.
  settings.privateKey = "???";
  shared::ServiceSettings::setCurrent(settings);
  EXPECT_EQ(PublicFunction::decryptResponse(""), "");
}

TEST_F(PublicFunctionTest, datesNeedTheWholePatternAndNumbersKeepPrintfsForm) {
  // All three name the same instant: 07:00 at +08:00 is 23:00 UTC the day before, 1661986800
  // seconds after the epoch. The offset may be written with or without its colon.
  EXPECT_EQ(PublicFunction::parseISODate("2022-09-01T07:00:00+0800"), 1661986800.0);
  EXPECT_EQ(PublicFunction::parseISODate("2022-09-01T07:00:00+08:00"), 1661986800.0);
  EXPECT_EQ(PublicFunction::parseISODate("2022-08-31T23:00:00Z"), 1661986800.0);
  // Only the whole pattern parses: a date alone or a space in place of the T gives nothing.
  for (const char* garbage : {"", "2022-09-01", "2022-09-01 07:00:00+0800", "yesterday"}) {
    SCOPED_TRACE(garbage);
    EXPECT_EQ(PublicFunction::parseISODate(garbage), std::nullopt);
  }
  // One decimal place as printf gives it: -0.04 keeps its minus sign as "-0.0", 35.689499 rounds
  // to "35.7", and 0.25, exactly halfway, comes out "0.2".
  EXPECT_EQ(PublicFunction::formatNumber(1, -0.04), "-0.0");
  EXPECT_EQ(PublicFunction::formatNumber(1, 31.0), "31.0");
  EXPECT_EQ(PublicFunction::formatNumber(1, 35.689499), "35.7");
  EXPECT_EQ(PublicFunction::formatNumber(1, 0.25), "0.2");
}

TEST_F(PublicFunctionTest, numbersAreReadFromTheWholeText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    std::optional<double> number;      // the platform's reading (views)
    std::optional<double> coordinate;  // a stored coordinate
  };
  // The whole text must be a number: any space, tab, unit sign or decimal comma gives nothing.
  // decimalNumber also takes nan, infinities, hexadecimal and an overflow to infinity, while
  // coordinate rejects each of these.
  const Case cases[] = {
      {"31.2", 31.2, 31.2}, {"-33.86", -33.86, -33.86},
      {"+30", 30, 30},      {"3e1", 30, 30},
      {"30.0", 30, 30},     {".5", 0.5, 0.5},
      {"-0", -0.0, -0.0},   {"", {}, {}},
      {" 30", {}, {}},      {"30 ", {}, {}},
      {"30°", {}, {}},      {"\t1", {}, {}},
      {"1,5", {}, {}},      {"nan", nan, {}},
      {"inf", inf, {}},     {"-Infinity", -inf, {}},
      {"0x1p4", 16, {}},    {"1e999", inf, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto number = PublicFunction::decimalNumber(c.text);
    ASSERT_EQ(number.has_value(), c.number.has_value());
    // NaN equals nothing, itself included, so it is checked with isnan instead of by equality.
    if (number && std::isnan(*c.number)) {
      EXPECT_TRUE(std::isnan(*number));
    } else if (number) {
      EXPECT_EQ(*number, *c.number);
      // -0.0 equals 0.0, so the sign bit is compared too: "-0" must keep its minus.
      EXPECT_EQ(std::signbit(*number), std::signbit(*c.number));
    }
    EXPECT_EQ(PublicFunction::coordinate(c.text), c.coordinate);
    // The fallback is zero exactly where the reading is missing or zero. "", "30 " and "-0" give
    // zero; NaN and the infinities do not.
    EXPECT_EQ(PublicFunction::decimalNumberOrZero(c.text) == 0, !number || *number == 0);
  }
}

}  // namespace
}  // namespace corvane::widget

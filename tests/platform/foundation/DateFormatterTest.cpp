/*
 * Tests DateFormatter writing instants with fixed patterns and with locale-derived templates, and
 * choosing a locale for an app language. It also tests DateFormatter reading text back into
 * instants, the free function parseISO8601, and TimeZoneInfo's offset and current-zone lookups.
 * Most tests use the DateFormatterTest fixture, which holds a TestEnvironment for the duration of
 * each test. Several tests change the current locale or zone through the setCurrent...ForTesting
 * hooks before formatting, so the order of override and formatting matters within each test.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/TimeZoneInfo.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestValues.h"

namespace corvane::foundation {
namespace {

using corvane::testing::k20220901T1500Z;

class DateFormatterTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

TEST_F(DateFormatterTest, formatsPatternsInLocalesAndZones) {
  struct Case {
    const char* pattern;
    const char* locale;
    const char* zone;
    double when;
    const char* expected;
  };
  // Worked example: k20220901T1500Z is 23:00 on 1 September in Shanghai, so hh gives 11 and a adds
  // the locale's marker. Twelve hours earlier is 11:00 in the morning. Fourteen hours earlier is
  // 01:00Z, which New York, four hours behind, still counts as 31 August. An unknown zone falls
  // back to UTC and reads 15:00.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm", "en_US", "Asia/Shanghai", k20220901T1500Z, "2022-09-01 23:00"},
      {"yyyy-MM-dd HH:mm", "zh_CN", "Asia/Shanghai", k20220901T1500Z, "2022-09-01 23:00"},
      {"HH:mm", "en_US", "Asia/Shanghai", k20220901T1500Z, "23:00"},
      {"HH:mm", "zh-Hans", "Asia/Shanghai", k20220901T1500Z, "23:00"},
      {"hh:mm", "en_US", "Asia/Shanghai", k20220901T1500Z, "11:00"},
      {"hh:mm a", "en_US", "Asia/Shanghai", k20220901T1500Z, "11:00 PM"},
      {"hh:mm a", "en_US", "UTC", k20220901T1500Z, "03:00 PM"},
      {"hh:mm a", "zh_CN", "Asia/Shanghai", k20220901T1500Z, "11:00 下午"},
      {"hh:mm a", "zh-Hant", "Asia/Shanghai", k20220901T1500Z - 12 * 3600, "11:00 上午"},
      {"MMMM d, yyyy", "en_US", "Asia/Shanghai", k20220901T1500Z, "September 1, 2022"},
      // 15:00Z is still the last day of August in New York.
      {"yyyy-MM-dd", "en_US", "America/New_York", k20220901T1500Z - 14 * 3600, "2022-08-31"},
      {"yyyy-MM-dd HH:mm", "en_US", "No/Such_Zone", k20220901T1500Z, "2022-09-01 15:00"},
  };
  for (const auto& c : cases) {
    // Pattern, locale and zone are all logged so a failing row can be told apart from the others.
    SCOPED_TRACE(::testing::Message() << c.pattern << " " << c.locale << " " << c.zone);
    EXPECT_EQ(DateFormatter(c.pattern, c.locale, c.zone).string(c.when), c.expected);
  }
}

TEST_F(DateFormatterTest, defaultsToTheCurrentZoneAndLocale) {
  // The tests run with TZ=Asia/Shanghai and the C locale.
  EXPECT_EQ(DateFormatter("HH:mm").timeZoneIdentifier(), "Asia/Shanghai");
  EXPECT_EQ(DateFormatter("hh:mm a").string(k20220901T1500Z), "11:00 PM");
  DateFormatter::setCurrentLocaleForTesting("zh_CN");
  TimeZoneInfo::setCurrentForTesting("Europe/London");
  // The override zone puts 15:00Z at 16:00 local, written on the 12-hour clock with the Chinese
  // afternoon marker.
  EXPECT_EQ(DateFormatter("hh:mm a").string(k20220901T1500Z), "04:00 下午");
}

// ICU 72 writes a narrow no-break space (U+202F) before AM/PM in en_US; other versions a
// plain space.
std::string plainSpaces(std::string text) {
  // U+202F is three bytes in UTF-8, while its replacement is one byte.
  const std::string narrow = "\u202f";
  // The search resumes at the replaced position, which now holds a plain space, so the loop moves
  // forward and stops at npos.
  for (auto at = text.find(narrow); at != std::string::npos; at = text.find(narrow, at)) {
    text.replace(at, narrow.size(), " ");
  }
  return text;
}

TEST_F(DateFormatterTest, templatesFollowTheLocalesFieldsAndClock) {
  struct Case {
    const char* skeleton;
    const char* locale;
    const char* zone;
    const char* expected;
  };
  // Skeletons name fields, not layout. The j hour follows the locale's clock: 12-hour with AM/PM
  // for en_US, 0 to 23 for en_GB and de_DE. The locale also picks the order, separators and
  // suffixes such as Uhr.
  const Case cases[] = {
      {"EEEjj", "en_US", "Asia/Shanghai", "Thu, 11 PM"},
      {"EEEjj", "en_US", "UTC", "Thu, 03 PM"},
      {"EEEjj", "en_GB", "Asia/Shanghai", "Thu, 23"},
      {"EEEjj", "de_DE", "UTC", "Do, 15 Uhr"},
      {"dd", "en_US", "Asia/Shanghai", "01"},
      {"dd", "en_US", "America/New_York", "01"},
      {"MMMdj", "en_US", "Asia/Shanghai", "Sep 1, 11 PM"},
      {"MMMdj", "en_US", "UTC", "Sep 1, 3 PM"},
      {"yMMMd", "en_US", "Asia/Shanghai", "Sep 1, 2022"},
      {"yMMMd", "zh_CN", "Asia/Shanghai", "2022年9月1日"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.skeleton << " " << c.locale << " " << c.zone);
    EXPECT_EQ(
        plainSpaces(
            DateFormatter::withTemplate(c.skeleton, c.locale, c.zone).string(k20220901T1500Z)),
        c.expected);
  }
  // In the current locale and zone by default; an instant that is not finite writes nothing.
  EXPECT_EQ(plainSpaces(DateFormatter::withTemplate("EEEjj").string(k20220901T1500Z)),
            "Thu, 11 PM");
  // A NaN instant writes an empty string rather than any date text.
  EXPECT_EQ(DateFormatter::withTemplate("dd").string(std::nan("")), "");
}

TEST_F(DateFormatterTest, localeForALanguageKeepsTheCurrentRegionOnlyWhenItWritesIt) {
  struct Case {
    const char* current;
    const char* localization;
    const char* expected;
  };
  // The current region is kept only when the current locale already writes the requested language
  // and script. zh_CN stays for zh-Hans and zh_TW stays for zh-Hant. A mismatch gives the bare
  // script locale, and en from zh_CN gives plain en.
  const Case cases[] = {
      {"en_GB", "en", "en_GB"},
      {"zh_CN", "zh-Hans", "zh_CN"},
      {"en_US_POSIX", "zh-Hans", "zh_Hans"},
      {"zh_TW", "zh-Hans", "zh_Hans"},
      {"zh_CN", "zh-Hant", "zh_Hant"},
      {"zh_TW", "zh-Hant", "zh_TW"},
      {"zh_CN", "en", "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " " << c.localization);
    DateFormatter::setCurrentLocaleForTesting(c.current);
    EXPECT_EQ(DateFormatter::localeForLanguage(c.localization), c.expected);
  }
}

TEST_F(DateFormatterTest, formatsInTheLocaleCalendarButParsesGregorian) {
  // A Buddhist-calendar locale shifts the written year, here to 2565. setCalendarIdentifier does
  // the same for a Gregorian locale.
  DateFormatter buddhist("yyyy-MM-dd", "th_TH@calendar=buddhist", "Asia/Shanghai");
  EXPECT_EQ(buddhist.string(k20220901T1500Z), "2565-09-01");
  DateFormatter explicitCalendar("yyyy", "en_US", "Asia/Shanghai");
  explicitCalendar.setCalendarIdentifier("buddhist");
  EXPECT_EQ(explicitCalendar.string(k20220901T1500Z), "2565");
  // Reading never takes "yyyy" as a Buddhist year.
  EXPECT_EQ(buddhist.date("2022-09-01"), k20220901T1500Z - 23 * 3600);
}

TEST_F(DateFormatterTest, parsesOnlyTextThatMatchesThePattern) {
  DateFormatter formatter("yyyy-MM-dd HH:mm", "en_US", "Asia/Shanghai");
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // Parsing is strict: a missing time, trailing characters, month 13 or empty text all give
  // nullopt rather than a partial or rolled-over date.
  const Case cases[] = {
      {"2022-09-01 23:00", k20220901T1500Z},
      {"2022-09-01", std::nullopt},
      {"2022-09-01 23:00x", std::nullopt},
      {"2022-13-01 00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatter.date(c.text), c.expected);
  }
  // ZZZZZ accepts an offset written as +0800, as +08:00 or as Z, and all three give the same
  // instant.
  DateFormatter iso("yyyy-MM-dd'T'HH:mm:ssZZZZZ", "en_US_POSIX", "UTC");
  for (const char* text :
       {"2022-09-01T23:00:00+0800", "2022-09-01T23:00:00+08:00", "2022-09-01T15:00:00Z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(iso.date(text), k20220901T1500Z);
  }
}

TEST(ParseISO8601, readsOffsetsAndRejectsEverythingElse) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // Worked example: 09:30 at -05:30 is 15:00Z, the epoch reads as 0, and one second before it
  // reads as -1. Anything short of the full form gives nullopt: no offset, an hour-only offset, a
  // trailing space, a space for T, a one-digit month or a lowercase z. An impossible date or time
  // gives nullopt too, such as 29 February 2023, hour 24 or minute 60.
  const Case cases[] = {
      {"2022-09-01T23:00:00+0800", k20220901T1500Z},
      {"2022-09-01T23:00:00+08:00", k20220901T1500Z},
      {"2022-09-01T15:00:00Z", k20220901T1500Z},
      {"2022-09-01T09:30:00-05:30", k20220901T1500Z},
      {"1970-01-01T00:00:00Z", 0.0},
      {"2024-02-29T00:00:00Z", 1709164800.0},
      {"1969-12-31T23:59:59Z", -1.0},
      {"2022-09-01", std::nullopt},
      {"", std::nullopt},
      {"2022-09-01T23:00:00", std::nullopt},
      {"2022-09-01T23:00:00+08", std::nullopt},
      {"2022-09-01T23:00:00+0800 ", std::nullopt},
      {"2022-09-01 23:00:00+0800", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2022-09-01T24:00:00Z", std::nullopt},
      {"2022-09-01T23:60:00Z", std::nullopt},
      {"2022-9-01T23:00:00Z", std::nullopt},
      {"2022-09-01T23:00:00z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseISO8601(c.text), c.expected);
  }
}

TEST_F(DateFormatterTest, isoParsingIgnoresTheLocaleCalendar) {
  // Even with a Buddhist-calendar current locale, ISO text is read as Gregorian.
  DateFormatter::setCurrentLocaleForTesting("th_TH@calendar=buddhist");
  EXPECT_EQ(parseISO8601("2022-09-01T23:00:00+0800"), k20220901T1500Z);
}

TEST_F(DateFormatterTest, timeZoneOffsets) {
  EXPECT_EQ(TimeZoneInfo::currentIdentifier(), "Asia/Shanghai");
  // Without a zone argument, secondsFromGMT uses the current zone. New York moves from -4 to -5
  // hours between the two instants, Kolkata sits at 19800 seconds (5.5 hours), and an unknown zone
  // gives 0.
  EXPECT_EQ(TimeZoneInfo::secondsFromGMT(k20220901T1500Z), 8 * 3600);
  EXPECT_EQ(TimeZoneInfo::secondsFromGMT("America/New_York", k20220901T1500Z), -4 * 3600);
  EXPECT_EQ(TimeZoneInfo::secondsFromGMT("America/New_York", 1672531200.0), -5 * 3600);
  EXPECT_EQ(TimeZoneInfo::secondsFromGMT("Asia/Kolkata", 0), 19800);
  EXPECT_EQ(TimeZoneInfo::secondsFromGMT("No/Such_Zone", 0), 0);
  EXPECT_TRUE(TimeZoneInfo::isKnownIdentifier("Europe/Paris"));
  EXPECT_FALSE(TimeZoneInfo::isKnownIdentifier("No/Such_Zone"));
  EXPECT_FALSE(TimeZoneInfo::isKnownIdentifier(""));
  // The override changes which zone the zone-less secondsFromGMT uses.
  TimeZoneInfo::setCurrentForTesting("Asia/Tokyo");
  EXPECT_EQ(TimeZoneInfo::secondsFromGMT(0), 9 * 3600);
}

TEST_F(DateFormatterTest, currentZoneFromTheTZVariable) {
  // TZ is kept as a string, empty when unset, and written back after the loop.
  std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
  struct Case {
    const char* tz;
    const char* expected;
  };
  // A leading colon and zoneinfo paths, with or without the posix directory, reduce to the bare
  // zone name; an empty TZ counts as UTC.
  const Case cases[] = {
      {":Europe/Paris", "Europe/Paris"},
      {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
      {"", "UTC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    ::setenv("TZ", c.tz, 1);
    EXPECT_EQ(TimeZoneInfo::currentIdentifier(), c.expected);
  }
  ::setenv("TZ", saved.c_str(), 1);
}

}  // namespace
}  // namespace corvane::foundation

/*
 * Tests for the sunrise screen: the static helpers that turn date-time strings into label text,
 * and the labels the screen fills once forecasts are handed to it. Daily items are built as JSON
 * by day(), wrapped by days() in a record and read through shared::readWeatherRecord, so the tests
 * see the same DayForecast values the app does. The screen tests set the forecasts before the
 * screen appears and then read its labels. Every test that overrides the device zone or locale
 * clears the override again at its end.
 */
#include "Corvane/screens/SunriseUIViewController.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "platform/json/Value.h"
#include "tests/Corvane/screens/ExtraScreenFixture.h"

namespace corvane::app::test {
namespace {

// The days of a document with these daily items, read as the main screen reads them.
std::vector<shared::DayForecast> days(std::initializer_list<json::Value> items) {
  // Only the "fcstdaily10short" → "forecasts" array is filled; the rest of the record is left
  // absent and only its days are returned.
  return shared::readWeatherRecord(
             json::Value::object(
                 {{"fcstdaily10short",
                   json::Value::object({{"forecasts", json::Value::array(items)}})}}))
      .days;
}

// Only the sunrise, the date and optionally the moonrise vary; the other fields are fixed, so
// every item carries all six displayed values unless a test removes one.
json::Value day(const std::string& date, const std::string& sunrise,
                const std::string& moonrise = "2022-09-01T10:59:00+0800") {
  return json::Value::object({{"fcst_valid_local", date},
                              {"sunrise", sunrise},
                              {"sunset", "2022-09-01T18:41:07+0800"},
                              {"moonrise", moonrise},
                              {"moonset", "2022-09-01T21:40:00+0800"},
                              {"moon_phase", "Waxing Crescent"}});
}

// The whole table runs under two device zones and an Arabic locale, so each result may depend only
// on the offset written in the string. For example, "23:15:00-0430" shows 11:15 PM, the wall time
// at that offset, not London or Los Angeles time. A two-digit offset such as "+08", month 13, an
// empty string and plain words all give "-".
TEST(SunriseTexts, readsTheWrittenOffsetLocaleFreeAndShowsADashForWhatIsMissingOrInvalid) {
  struct Case {
    const char* text;
    std::string_view pattern;
    const char* shown;
  };
  const Case cases[] = {
      {"2022-09-01T05:29:58+0800", "hh:mm a", "05:29 AM"},
      {"2022-09-01T17:02:00+08:00", "hh:mm a", "05:02 PM"},
      {"2022-09-01T23:15:00-0430", "hh:mm a", "11:15 PM"},
      {"2022-09-01T07:00:00Z", "hh:mm a", "07:00 AM"},
      {"2022-09-01T07:00:00", "hh:mm a", "07:00 AM"},  // no offset: GMT
      {"2022-09-01T07:00:00+0800", "MMMM d, yyyy", "September 1, 2022"},
      {"2022-09-01T00:30:00+0800", "yyyy-MM-dd", "2022-09-01"},  // not the UTC day before
      {"", "hh:mm a", "-"},
      {"tomorrow", "hh:mm a", "-"},
      {"2022-13-01T07:00:00+0800", "hh:mm a", "-"},
      {"2022-09-01T07:00:00+08", "hh:mm a", "-"},
  };
  // The device's zone and locale change nothing.
  for (const char* zone : {"Europe/London", "America/Los_Angeles"}) {
    foundation::TimeZoneInfo::setCurrentForTesting(zone);
    foundation::DateFormatter::setCurrentLocaleForTesting("ar_EG");
    for (const auto& c : cases) {
      // The same case runs once per zone, so the trace names both the zone and the input.
      SCOPED_TRACE(std::string(zone) + " " + c.text);
      EXPECT_EQ(SunriseUIViewController::formatLocalDateTime(c.text, c.pattern), c.shown);
    }
  }
  // Clearing both overrides keeps this zone and locale out of later tests.
  foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
  foundation::DateFormatter::setCurrentLocaleForTesting(std::nullopt);
}

// labelTexts gives six strings in this order: date, sunrise, sunset, moonrise, moonset, phase. The
// fixed sunset 18:41:07 becomes "06:41 PM": the seconds are dropped and a 12-hour clock is used.
// The empty moonrise and the numeric moonset both become "-".
TEST(SunriseTexts, anItemGivesItsSixTextsWithTheDateByLanguage) {
  auto item = day("2022-09-01T07:00:00+0800", "2022-09-01T05:29:58+0800", "");
  item.set("moonset", json::Value(1234));  // a number reads as its text, not a date-time
  const SunriseUIViewController::LabelTexts english =
      SunriseUIViewController::labelTexts(days({item})[0], "en");
  EXPECT_EQ(english,
            (SunriseUIViewController::LabelTexts{"September 1, 2022", "05:29 AM", "06:41 PM", "-",
                                                 "-", "Waxing Crescent"}));
  // For "zhcn" only the date changes form, to yyyy-MM-dd; the next line shows that times keep the
  // 12-hour form.
  EXPECT_EQ(SunriseUIViewController::labelTexts(days({item})[0], "zhcn")[0], "2022-09-01");
  EXPECT_EQ(SunriseUIViewController::labelTexts(days({item})[0], "zhcn")[1], "05:29 AM");
  // A default DayForecast has no values at all, so every label is a dash.
  EXPECT_EQ(SunriseUIViewController::labelTexts(shared::DayForecast(), "en"),
            (SunriseUIViewController::LabelTexts{"-", "-", "-", "-", "-", "-"}));
}

// With two items, slot 1 shows the second day (Sept 2) and slot 2 shows the first (Sept 1). Slot 3
// has no item, so all six of its labels are dashes. Running under Shanghai and Berlin shows that
// the labels follow the written +0800 offset and not the device zone.
TEST_F(ExtraScreenTest, sunriseSetsTakeTomorrowTodayAndTheDayAfterInTheirOrder) {
  for (const char* zone : {"Asia/Shanghai", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    foundation::TimeZoneInfo::setCurrentForTesting(zone);
    auto screen = ui::Storyboard::main().instantiate<SunriseUIViewController>(
        SunriseUIViewController::kStoryboardIdentifier);
    ASSERT_TRUE(screen);
    screen->setForecasts10days(days({day("2022-09-01T07:00:00+0800", "2022-09-01T05:29:58+0800"),
                                     day("2022-09-02T07:00:00+0800", "2022-09-02T05:30:40+0800")}));
    appear(*screen);
    EXPECT_EQ(text(screen->labelDate1), "September 2, 2022");
    EXPECT_EQ(text(screen->labelSunrise1), "05:30 AM");
    EXPECT_EQ(text(screen->labelDate2), "September 1, 2022");
    EXPECT_EQ(text(screen->labelSunrise2), "05:29 AM");
    EXPECT_EQ(text(screen->labelMoonPhase2), "Waxing Crescent");
    for (const auto& label :
         {screen->labelDate3, screen->labelSunrise3, screen->labelSunset3, screen->labelMoonrise3,
          screen->labelMoonset3, screen->labelMoonPhase3}) {
      EXPECT_EQ(text(label), "-");
    }
    // Besides the texts, the styling is checked: the date label's font family and viewCorner2's
    // corner radius of 12.
    EXPECT_EQ(family(screen->labelDate1), "Minecraft");
    EXPECT_EQ(screen->viewCorner2.lock()->layer().cornerRadius, 12);
    // Disappearing before the next loop pass lets each zone start from a fresh screen.
    disappear(*screen);
  }
  foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
}

// Before any forecast arrives, every slot shows dashes. actionBack fires exactly one haptic.
TEST_F(ExtraScreenTest, sunriseOpenedBeforeTheFirstAnswerShowsDashes) {
  auto screen = open<SunriseUIViewController>(SunriseUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(text(screen->labelDate2), "-");
  EXPECT_EQ(text(screen->labelMoonPhase1), "-");
  // The haptic count is compared with the value before the action, so haptics from earlier steps
  // don't matter.
  const auto before = haptics();
  screen->actionBack();
  EXPECT_EQ(haptics(), before + 1);
  disappear(*screen);
}

}  // namespace
}  // namespace corvane::app::test

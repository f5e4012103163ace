/*
 * Ties each of the 30 cache fields to an index, so that loading, dropping and saving are single
 * loops: keys() gives the stored name and field() the member at the same index. Loading reads
 * every key first and only then decides whether the whole cache is kept.
 */
#include "CorvaneWidget/SettingUtility.h"

#include <string>
#include <utility>

#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::today {

const std::array<std::string_view, SettingUtility::kFieldCount>& SettingUtility::keys() {
  // The order here must match the switch in field(), since the index is the only link between a
  // key and its member.
  static const std::array<std::string_view, kFieldCount> keys = {
      "latitude",           "longitude",        "location",
      "temperatureNumber",  "temperatureUint",  "currentWeatherDescription",
      "currentWeatherIcon", "humidity",         "rain",
      "temperatureRange",   "airAQI",           "wind",
      "dayForecastDate1",   "dayForecastTemp1", "dayForecastIcon1",
      "dayForecastDate2",   "dayForecastTemp2", "dayForecastIcon2",
      "dayForecastDate3",   "dayForecastTemp3", "dayForecastIcon3",
      "dayForecastDate4",   "dayForecastTemp4", "dayForecastIcon4",
      "dayForecastDate5",   "dayForecastTemp5", "dayForecastIcon5",
      "dayForecastDate6",   "dayForecastTemp6", "dayForecastIcon6",
  };
  return keys;
}

SettingUtility::SettingUtility() {
  loadSettings();
}

std::optional<std::string>& SettingUtility::field(std::size_t index) {
  // The members are not const, so removing the const that as_const added gives a writable
  // reference to the same member and keeps one switch for both overloads.
  return const_cast<std::optional<std::string>&>(std::as_const(*this).field(index));
}

const std::optional<std::string>& SettingUtility::field(std::size_t index) const {
  switch (index) {
    case 0:
      return latitude;
    case 1:
      return longitude;
    case 2:
      return location;
    case 3:
      return temperatureNumber;
    case 4:
      return temperatureUint;
    case 5:
      return currentWeatherDescription;
    case 6:
      return currentWeatherIcon;
    case 7:
      return humidity;
    case 8:
      return rain;
    case 9:
      return temperatureRange;
    case 10:
      return airAQI;
    case 11:
      return wind;
    default:
      break;
  }
  // Past index 11 the rows come in threes: 16 gives row (16 - 12) / 3 = 1 and remainder 1, so
  // dayForecastTemp[1], stored under "dayForecastTemp2". An index of 30 or more asks at() for row
  // 6 and throws.
  const std::size_t row = (index - 12) / 3;
  switch ((index - 12) % 3) {
    case 0:
      return dayForecastDate.at(row);
    case 1:
      return dayForecastTemp.at(row);
    default:
      return dayForecastIcon.at(row);
  }
}

void SettingUtility::loadSettings() {
  auto defaults = foundation::UserDefaults::standard();
  bool drawable = true;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // value_or("") leaves every field holding a text, so the size check on the next line can
    // dereference it.
    field(i) = defaults->string(keys()[i]).value_or("");
    drawable = drawable && field(i)->size() <= kMaximumValueBytes;
  }
  if (drawable) return;
  // Kept, it would fail every drawing of the screen from now on, also with no service.
  foundation::Console::print("the cached weather was dropped: a value is longer than " +
                             std::to_string(kMaximumValueBytes) + " bytes");
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // The keys are removed, not just blanked, because saveSettings skips empty values and would
    // never overwrite the long one.
    defaults->remove(keys()[i]);
    field(i) = "";
  }
}

void SettingUtility::saveSettings() const {
  auto defaults = foundation::UserDefaults::standard();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const auto& value = field(i);
    if (value && !value->empty()) defaults->set(keys()[i], *value);
  }
}

}  // namespace corvane::today

/*
 * Ties the 13 snapshot fields to their app-group keys by index: kFields maps an index to a member,
 * AppGroupUtility::snapshot maps the same index to a key, and every index-taking method checks it
 * first. Loading fills each field from its key. save() writes the non-empty fields and
 * synchronises once, while storeValue() writes and synchronises one key.
 */
#include "Corvane/foundation/AppGroupUtility.h"

#include <array>
#include <string>
#include <utility>

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"
#include "platform/base/Check.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::app {

namespace {

// Adding a key without a field, or a field without a key, fails the build here instead of shifting
// indexes.
static_assert(shared::AppGroupKeys::snapshot.size() == AppGroupUtility::kFieldCount);

// Must list the members in the same order as shared::AppGroupKeys::snapshot, since field(i) and
// key(i) share the index: index 3 is temperatureNumber in both. Reordering one side alone would
// save each value under another field's key.
constexpr std::array<std::optional<std::string> AppGroupUtility::*, AppGroupUtility::kFieldCount>
    kFields = {
        &AppGroupUtility::latitude,
        &AppGroupUtility::longitude,
        &AppGroupUtility::location,
        &AppGroupUtility::temperatureNumber,
        &AppGroupUtility::temperatureUint,
        &AppGroupUtility::currentWeatherDescription,
        &AppGroupUtility::currentWeatherIcon,
        &AppGroupUtility::humidity,
        &AppGroupUtility::rain,
        &AppGroupUtility::temperatureRange,
        &AppGroupUtility::airAQI,
        &AppGroupUtility::wind,
        &AppGroupUtility::feellike,
};

std::size_t checkedIndex(int index) {
  // Every access by index passes here, so -1 or 13 stops the program instead of reading past
  // kFields or the key list.
  CORVANE_CHECK(index >= 0 && index < AppGroupUtility::kFieldCount,
                "snapshot field index " + std::to_string(index) + " out of range");
  return static_cast<std::size_t>(index);
}

}  // namespace

AppGroupUtility::AppGroupUtility() {
  // loadValue never returns nullopt, so after this constructor every field is engaged, holding ""
  // for a missing key.
  for (int i = 0; i < kFieldCount; ++i) field(i) = loadValue(i);
}

AppGroupUtility::AppGroupUtility(
    std::optional<std::string> latitude_, std::optional<std::string> longitude_,
    std::optional<std::string> location_, std::optional<std::string> temperatureNumber_,
    std::optional<std::string> temperatureUint_,
    std::optional<std::string> currentWeatherDescription_,
    std::optional<std::string> currentWeatherIcon_, std::optional<std::string> humidity_,
    std::optional<std::string> rain_, std::optional<std::string> temperatureRange_,
    std::optional<std::string> airAQI_, std::optional<std::string> wind_,
    std::optional<std::string> feellike_)
    : latitude(std::move(latitude_)),
      longitude(std::move(longitude_)),
      location(std::move(location_)),
      temperatureNumber(std::move(temperatureNumber_)),
      temperatureUint(std::move(temperatureUint_)),
      currentWeatherDescription(std::move(currentWeatherDescription_)),
      currentWeatherIcon(std::move(currentWeatherIcon_)),
      humidity(std::move(humidity_)),
      rain(std::move(rain_)),
      temperatureRange(std::move(temperatureRange_)),
      airAQI(std::move(airAQI_)),
      wind(std::move(wind_)),
      feellike(std::move(feellike_)) {}

std::optional<std::string>& AppGroupUtility::field(int index) {
  return this->*kFields[checkedIndex(index)];
}

const std::optional<std::string>& AppGroupUtility::field(int index) const {
  return this->*kFields[checkedIndex(index)];
}

void AppGroupUtility::save() const {
  const auto suite = shared::AppGroupReader::suite();
  if (!suite) return;
  for (int i = 0; i < kFieldCount; ++i) {
    const auto& value = field(i);
    // A nullopt or empty field is skipped, not cleared: with rain holding "", the key keeps the
    // rain of an earlier save.
    if (value && !value->empty()) suite->set(key(i), *value);
  }
  // One file for the whole snapshot: the extensions read either the last refresh or this one,
  // never a mix, and the disk sees one rewrite instead of one per key.
  suite->synchronize();
}

std::string_view AppGroupUtility::key(int index) {
  return shared::AppGroupKeys::snapshot[checkedIndex(index)].name();
}

std::string AppGroupUtility::loadValue(int index) {
  // An absent key, a value that is not text, or an unavailable group all become "" here.
  return shared::AppGroupReader::string(shared::AppGroupKeys::snapshot[checkedIndex(index)])
      .value_or("");
}

void AppGroupUtility::storeValue(int index, std::string_view value) {
  const auto suite = shared::AppGroupReader::suite();
  if (!suite) return;
  suite->set(key(index), std::string(value));
  // The extensions read the group from their own processes: each key goes to disk at once.
  suite->synchronize();
}

}  // namespace corvane::app

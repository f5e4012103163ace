/*
 * Builds the widget's service URLs from the process's shared service settings and looks up its
 * words in the main bundle. Each URL call reads ServiceSettings::current() anew, so settings given
 * later through setCurrent apply from the next call.
 */
#include "CorvaneWidget/GlobalConfig.h"

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"

namespace corvane::today {

using shared::ServiceEndpoints;
using shared::ServiceSettings;

std::string GlobalConfig::tokenURL() {
  return ServiceEndpoints::tokenURL(ServiceSettings::current());
}

std::string GlobalConfig::weatherURL(double latitude, double longitude) {
  return ServiceEndpoints::weatherURL(ServiceSettings::current(), latitude, longitude);
}

std::string GlobalConfig::airQualityURL(double latitude, double longitude) {
  return ServiceEndpoints::airQualityURL(ServiceSettings::current(), latitude, longitude);
}

std::string GlobalConfig::airQualityFallbackURL(double latitude, double longitude) {
  return ServiceEndpoints::airQualityFallbackURL(ServiceSettings::current(), latitude, longitude);
}

// The index is the force from beaufortForce, 0 to 12. The names are translated once, on first
// call, from whatever bundle is main at that moment. useExtensionBundle must therefore run first;
// otherwise names from another bundle are kept for the whole run.
const std::array<std::string, 13>& GlobalConfig::beaufortNames() {
  static const std::array<std::string, 13> names = {
      localizedString("Calm"),
      localizedString("Light air"),
      localizedString("Light breeze"),
      localizedString("Gentle breeze"),
      localizedString("Moderate breeze"),
      localizedString("Fresh breeze"),
      localizedString("Strong breeze"),
      localizedString("Near gale"),
      localizedString("Fresh gale"),
      localizedString("Severe gale"),
      localizedString("Whole gale"),
      localizedString("Violent storm"),
      localizedString("Hurricane force"),
  };
  return names;
}

std::string GlobalConfig::localizedString(std::string_view key) {
  // The key is passed on unchanged; each call looks it up again, with no caching here.
  return foundation::Bundle::main().localizedString(key);
}

}  // namespace corvane::today

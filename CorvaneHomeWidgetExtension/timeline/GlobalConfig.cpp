/*
 * Supplies the extension's service URLs and the home widgets' shared texts. Each URL builder reads
 * the current service settings on every call and passes them to the shared endpoint builder. The
 * three data URLs differ only in the fixed path they hand to serviceURL. The two widget texts are
 * translated through the main bundle once.
 */
#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"

namespace corvane::widget {

using shared::ServiceEndpoints;
using shared::ServiceSettings;

std::string GlobalConfig::tokenURL() {
  return ServiceEndpoints::tokenURL(ServiceSettings::current());
}

std::string GlobalConfig::serviceURL(std::string_view path, double latitude, double longitude) {
  return ServiceEndpoints::serviceURL(ServiceSettings::current(), path, latitude, longitude);
}

std::string GlobalConfig::weatherURL(double latitude, double longitude) {
  return serviceURL(ServiceEndpoints::weatherPath, latitude, longitude);
}

std::string GlobalConfig::airQualityURL(double latitude, double longitude) {
  return serviceURL(ServiceEndpoints::airQualityPath, latitude, longitude);
}

std::string GlobalConfig::airQualityFallbackURL(double latitude, double longitude) {
  return serviceURL(ServiceEndpoints::airQualityFallbackPath, latitude, longitude);
}

// The string made at the first call is kept for the life of the process, so the main bundle must
// already be the extension's by then.
const std::string& GlobalConfig::widgetDisplayName() {
  static const std::string name = localizedString("Corvane");
  return name;
}

const std::string& GlobalConfig::widgetDescription() {
  static const std::string description =
      localizedString("Weather forecast, temperature, humidity, rain, and wind.");
  return description;
}

std::string GlobalConfig::localizedString(std::string_view key) {
  return foundation::Bundle::main().localizedString(key);
}

}  // namespace corvane::widget

/*
 * Implements the static configuration accessors: URL builders that combine the current service
 * settings with fixed paths, store links built around one shared path, and localised texts and
 * information-list values looked up from the main bundle. Most text accessors keep their result in
 * a function-local static that is filled on the first call and reused afterwards. Later texts such
 * as the mail subject are therefore built from earlier cached ones. Device details come from a
 * replaceable provider, with the platform used when none is set.
 */
#include "Corvane/foundation/GlobalConfig.h"

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/location/WorldCityTable.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceModel.h"

namespace corvane::app {
namespace {

using shared::ServiceEndpoints;
using shared::ServiceSettings;

// Translates each key in order, so position i of the result holds the translation of keys[i]. The
// caption arrays rely on this to keep their meaning by index.
template <std::size_t N>
std::array<std::string, N> localizedAll(const std::array<std::string_view, N>& keys) {
  std::array<std::string, N> texts;
  for (std::size_t i = 0; i < N; ++i) texts[i] = GlobalConfig::localizedString(keys[i]);
  return texts;
}

// The store page path shared by the three links.
std::string storePath() {
  return "/app/id" + std::string(GlobalConfig::appStoreID);
}

// This is the default device source, used only when no provider is set. Every field is read from
// the platform on each call, and nothing here is cached.
DeviceInfo platformDeviceInfo() {
  const auto& device = system::Device::current();
  return DeviceInfo{
      .name = device.name(),
      .model = device.model(),
      .systemName = device.systemName(),
      .systemVersion = device.systemVersion(),
      .modelDescription = std::string(system::DeviceModel::name(system::DeviceModel::current())),
  };
}

// Set by tests before they read; main thread.
std::function<DeviceInfo()>& deviceInfoProvider() {
  // A function-local static exists from its first use, even if that use comes from another static
  // initialiser. When it holds an empty function, the platform default applies.
  static std::function<DeviceInfo()> provider;
  return provider;
}

}  // namespace

// Settings are asked for on every call rather than cached here, so each URL reflects the settings
// current at that moment.
std::string GlobalConfig::tokenURL() {
  return ServiceEndpoints::tokenURL(ServiceSettings::current());
}

// The three coordinate URLs below pass only their path constant through here, so how coordinates
// enter a URL is decided entirely by ServiceEndpoints.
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

std::string GlobalConfig::ipAddressURL() {
  return ServiceEndpoints::ipAddressURL(ServiceSettings::current());
}

std::string GlobalConfig::reviewURL() {
  const ServiceSettings settings = ServiceSettings::current();
  return settings.storeScheme + "://" + settings.storeHost + storePath() + "?action=write-review";
}

std::string GlobalConfig::appStoreURL() {
  return "https://" + ServiceSettings::current().storeHost + storePath();
}

std::string GlobalConfig::appStoreURLChina() {
  return "https://" + ServiceSettings::current().storeHost + "/cn" + storePath();
}

std::string GlobalConfig::infoPlistString(std::string_view key) {
  // An absent key gives "", so callers cannot tell a missing entry from an empty one.
  return foundation::Bundle::main().infoString(key).value_or("");
}

const std::string& GlobalConfig::appDisplayName() {
  static const std::string value = infoPlistString("CFBundleDisplayName");
  return value;
}

const std::string& GlobalConfig::appName() {
  // This needs appDisplayName to be filled first. Calling it here runs its own static
  // initialisation, whichever accessor is used first.
  static const std::string value = localizedString(appDisplayName());
  return value;
}

const std::string& GlobalConfig::appVersion() {
  static const std::string value = infoPlistString("CFBundleShortVersionString");
  return value;
}

const std::string& GlobalConfig::feedbackText() {
  static const std::string value = localizedString("Feedback");
  return value;
}

const std::string& GlobalConfig::feedbackMailSubject() {
  // Fixed on the first call from the two cached texts; for example, name "X" and feedback text
  // "Feedback" give "X - Feedback". A later language change does not alter it.
  static const std::string value = appName() + " - " + feedbackText();
  return value;
}

const std::string& GlobalConfig::mailConfigurationTitle() {
  static const std::string value = localizedString("Mail Configuration");
  return value;
}

const std::string& GlobalConfig::mailConfigurationMessage() {
  static const std::string value = localizedString("Please Config the Mail in Settings");
  return value;
}

std::string GlobalConfig::versionText() {
  return "Version " + appVersion();
}

std::string GlobalConfig::feedbackMailBody() {
  // Goes through deviceInfo, so a test provider decides the model description and system version
  // that appear in the mail.
  const DeviceInfo device = deviceInfo();
  // The display name used here is the raw information-list value, not the localised appName.
  return std::string(6, '\n') + appDisplayName() + "," + versionText() + "," +
         device.modelDescription + "," + device.systemVersion;
}

std::string GlobalConfig::localizedString(std::string_view key) {
  return foundation::Bundle::main().localizedString(key);
}

// Each use defines an accessor with its own static, translated once on the first call and then
// returned by reference for the life of the process.
#define CORVANE_LOCALIZED_CAPTION(member, key)             \
  const std::string& GlobalConfig::member() {              \
    static const std::string value = localizedString(key); \
    return value;                                          \
  }

CORVANE_LOCALIZED_CAPTION(weekdayMon, "Mon")
CORVANE_LOCALIZED_CAPTION(weekdayTue, "Tue")
CORVANE_LOCALIZED_CAPTION(weekdayWed, "Wed")
CORVANE_LOCALIZED_CAPTION(weekdayThu, "Thu")
CORVANE_LOCALIZED_CAPTION(weekdayFri, "Fri")
CORVANE_LOCALIZED_CAPTION(weekdaySat, "Sat")
CORVANE_LOCALIZED_CAPTION(weekdaySun, "Sun")
CORVANE_LOCALIZED_CAPTION(searchPlaceholder, "Search")
CORVANE_LOCALIZED_CAPTION(caption12HoursForecast, "12 Hours Forecast")
CORVANE_LOCALIZED_CAPTION(caption24HoursForecast, "24 Hours Forecast")
CORVANE_LOCALIZED_CAPTION(captionUVIndex, "UV Index")
CORVANE_LOCALIZED_CAPTION(captionPressure, "Pressure")

#undef CORVANE_LOCALIZED_CAPTION

const std::string& GlobalConfig::captionAirQualityIndex() {
  // Reuses the array's first entry, so the standalone caption and the list heading share one
  // lookup and cannot differ.
  return airQualityCaptions()[0];
}

const std::array<std::string, 13>& GlobalConfig::beaufortNames() {
  static const auto names =
      localizedAll<13>({"Calm", "Light air", "Light breeze", "Gentle breeze", "Moderate breeze",
                        "Fresh breeze", "Strong breeze", "Near gale", "Fresh gale", "Severe gale",
                        "Whole gale", "Violent storm", "Hurricane force"});
  return names;
}

const std::array<std::string, 9>& GlobalConfig::helpCaptions() {
  static const auto captions =
      localizedAll<9>({"Relative Humidity", "Rain Chance + Probability of Precipitation (mm or in)",
                       "Wind Speed (km/h or mph)", "Temperature", "Celsius (°C) / Fahrenheit (°F)",
                       "Location", "Feels Like", "Sunrise / Sunset", "Moonrise / Moonset"});
  return captions;
}

const std::array<std::string, 6>& GlobalConfig::airQualityCaptions() {
  static const auto captions =
      localizedAll<6>({"Air Quality Index", "Particulate Matter", "Nitrogen Dioxide",
                       "Sulfur Dioxide", "Trioxygen", "Carbon Monoxide"});
  return captions;
}

const std::array<std::string, 9>& GlobalConfig::settingsCaptions() {
  static const auto captions =
      localizedAll<9>({"Guidance", "Icon Introduction", "Index Introduction", "Appearance", "Theme",
                       "App Icon", "Temperature Unit", "Message", "Notification"});
  return captions;
}

const std::array<std::string, 10>& GlobalConfig::appIconCaptions() {
  static const auto captions =
      localizedAll<10>({"Classic", "Favorite", "Xmas", "XmasCartoon", "Solo", "ClassicWhite",
                        "FavoriteWhite", "SoloWhite", "ClassicDarkMode", "Summer"});
  return captions;
}

const std::array<std::string, 4>& GlobalConfig::soundCaptions() {
  static const auto captions =
      localizedAll<4>({"Nature Sound", "Heavy Rain", "Thunderstorm", "Strong Wind"});
  return captions;
}

const std::string& GlobalConfig::worldCitiesJSON() {
  // The lambda runs once, inside the static's thread-safe initialisation, so the error below is
  // printed at most once per process.
  static const std::string table = [] {
    auto bundled = location::WorldCityTable::bundled();
    if (bundled) return (*bundled)->text();
    // Only NotFound gets the missing-resource message; every other error kind is reported as a
    // non-array. In either case the table becomes the empty JSON array.
    foundation::Console::print(bundled.error().kind == foundation::ErrorKind::NotFound
                                   ? "world-cities.json is missing from the resources"
                                   : "world-cities.json is not a JSON array");
    return std::string("[]");
  }();
  return table;
}

foundation::Result<std::size_t> GlobalConfig::validateWorldCities(std::string_view text) {
  // Checks whatever text it is given, not only the bundled table, and leaves the cached
  // worldCitiesJSON value untouched.
  return location::WorldCityTable::checkForm(text);
}

DeviceInfo GlobalConfig::deviceInfo() {
  const auto& provider = deviceInfoProvider();
  // An empty std::function tests false, so after an empty provider is set this falls back to
  // platformDeviceInfo.
  return provider ? provider() : platformDeviceInfo();
}

void GlobalConfig::setDeviceInfoProvider(std::function<DeviceInfo()> provider) {
  deviceInfoProvider() = std::move(provider);
}

}  // namespace corvane::app

#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "CorvaneShared/ServiceEndpoints.h"
#include "platform/base/Result.h"

namespace corvane::app {

// What the app's texts say about the device it runs on.
struct DeviceInfo {
  std::string name;              // the device's own name
  std::string model;             // "iPhone", "iPad"
  std::string systemName;        // "Linux"
  std::string systemVersion;     // "6.1.0-18-amd64"
  std::string modelDescription;  // "iPhone 13 Pro"
};

// The application's fixed configuration: its identity towards the service and the store,
// the service URL builders, defaults and message keys, font names, information-list values,
// the feedback-mail texts, the localised captions of the screens and the world-city table.
//
// Static members only. Literal constants are `constexpr`; everything else is a function.
// Localised captions and information values are looked up once, on first use (thread-safe),
// and kept for the life of the process, so a language change shows at the next start. The
// URL builders read the service settings (host, secret) at run time; every URL they return
// holds the API secret and must never be printed or put in an error text.
class GlobalConfig {
 public:
  // Identity.
  static constexpr std::string_view appStoreID = shared::ServiceEndpoints::appStoreID;
  static constexpr std::string_view clientID = shared::ServiceEndpoints::clientID;

  // Keys.
  static constexpr std::string_view accessTokenKey = "Key_AccessToken";
  static constexpr std::string_view cellIdentifier = "cell";
  static constexpr std::string_view watchMessageKey = "json";

  // Bundle font families.
  static constexpr std::string_view pixelFontName = "Minecraft";
  static constexpr std::string_view pixelNumberFontName = "PixelPlay";
  static constexpr std::string_view cjkPixelFontName = "Zpix";

  // Service URLs (see shared::ServiceEndpoints for their exact form).
  static std::string tokenURL();
  static std::string serviceURL(std::string_view path, double latitude, double longitude);
  static std::string weatherURL(double latitude, double longitude);
  static std::string airQualityURL(double latitude, double longitude);
  static std::string airQualityFallbackURL(double latitude, double longitude);
  static std::string ipAddressURL();

  // Store links: "<scheme>://<host>/app/id<store id>?action=write-review",
  // "https://<host>/app/id<store id>" and "https://<host>/cn/app/id<store id>", with the
  // scheme and host from the service settings.
  static std::string reviewURL();
  static std::string appStoreURL();
  static std::string appStoreURLChina();

  // Information-list values.
  // The value of `key` in the main bundle's information list as text; "" when absent.
  static std::string infoPlistString(std::string_view key);
  static const std::string& appDisplayName();  // "CFBundleDisplayName"
  static const std::string& appName();         // the display name, localised
  static const std::string& appVersion();      // "CFBundleShortVersionString"

  // Feedback mail.
  static const std::string& feedbackText();
  static const std::string& feedbackMailSubject();  // app name + " - " + feedback text
  static const std::string& mailConfigurationTitle();
  static const std::string& mailConfigurationMessage();
  // "Version " + app version (not localised); built on each call.
  static std::string versionText();
  // Six line feeds, then display name, version text, model description and system version,
  // joined by ","; built on each call.
  static std::string feedbackMailBody();

  // The main bundle's translation of `key`; the key itself when there is none.
  static std::string localizedString(std::string_view key);

  // Localised captions.
  static const std::string& weekdayMon();
  static const std::string& weekdayTue();
  static const std::string& weekdayWed();
  static const std::string& weekdayThu();
  static const std::string& weekdayFri();
  static const std::string& weekdaySat();
  static const std::string& weekdaySun();
  static const std::string& searchPlaceholder();
  // Beaufort forces 0 to 12.
  static const std::array<std::string, 13>& beaufortNames();
  static const std::array<std::string, 9>& helpCaptions();
  // "Air Quality Index", then the five pollutant names.
  static const std::array<std::string, 6>& airQualityCaptions();
  static const std::string& captionAirQualityIndex();
  static const std::string& caption12HoursForecast();
  static const std::string& caption24HoursForecast();
  static const std::string& captionUVIndex();
  static const std::string& captionPressure();
  static const std::array<std::string, 9>& settingsCaptions();
  static const std::array<std::string, 10>& appIconCaptions();
  static const std::array<std::string, 4>& soundCaptions();

  // The world-city table: the JSON text of the bundle resource "world-cities.json", read
  // once, on first use (thread-safe). "[]" when the resource is missing.
  static const std::string& worldCitiesJSON();
  // Checks the table's form: an array of objects with exactly the eight string members id,
  // cityEn, cityZh, countryCode, countryEn, countryZh, lat, lon in this order, and no id
  // twice. Gives the number of records, or a Parse error naming the first bad record.
  static foundation::Result<std::size_t> validateWorldCities(std::string_view json);

  // The device the texts describe. The default provider asks the platform's device stand-in.
  static DeviceInfo deviceInfo();
  // Replaces the provider (tests, main thread); an empty function restores the default.
  static void setDeviceInfoProvider(std::function<DeviceInfo()> provider);
};

}  // namespace corvane::app

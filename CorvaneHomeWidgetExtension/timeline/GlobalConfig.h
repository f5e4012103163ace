#pragma once

#include <string>
#include <string_view>

#include "CorvaneShared/ServiceEndpoints.h"

namespace corvane::widget {

// The widget extension's fixed configuration: its identity towards the service, the service
// URLs, the pixel font names and the home widgets' shared name and description. Static
// members only. The URL builders read the service settings (host, secret) at run time: every
// URL they return holds the API secret and must never be printed or put in an error text. The
// localised name and description are looked up once, on first use (thread-safe).
class GlobalConfig {
 public:
  static constexpr std::string_view appStoreID = shared::ServiceEndpoints::appStoreID;
  static constexpr std::string_view clientID = shared::ServiceEndpoints::clientID;

  static constexpr std::string_view pixelFontName = "Minecraft";
  static constexpr std::string_view pixelNumberFontName = "PixelPlay";
  static constexpr std::string_view cjkPixelFontName = "Zpix";

  static std::string tokenURL();
  // Base URL + path (ending in "?id=") + client id + "&secret=" + secret + "&latitude=" +
  // "%.1f" + "&longitude=" + "%.1f". Never fails.
  static std::string serviceURL(std::string_view path, double latitude, double longitude);
  static std::string weatherURL(double latitude, double longitude);
  static std::string airQualityURL(double latitude, double longitude);
  static std::string airQualityFallbackURL(double latitude, double longitude);

  static const std::string& widgetDisplayName();  // "Corvane", localised
  static const std::string& widgetDescription();

  // The main bundle's translation of `key`; the key itself when there is none.
  static std::string localizedString(std::string_view key);
};

}  // namespace corvane::widget

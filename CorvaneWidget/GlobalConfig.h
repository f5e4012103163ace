#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CorvaneShared/ServiceEndpoints.h"

namespace corvane::today {

// The Today widget's fixed configuration: its identity towards the service, the service URLs,
// the key of its token, the pixel font names and its localised words (Beaufort names and
// weekdays). Static members only. Every URL holds the API secret: never print one. The
// localised lists are looked up once, on first use (thread-safe).
class GlobalConfig {
 public:
  static constexpr std::string_view appStoreID = shared::ServiceEndpoints::appStoreID;
  static constexpr std::string_view clientID = shared::ServiceEndpoints::clientID;
  static constexpr std::string_view accessTokenKey = "Key_AccessToken";

  static constexpr std::string_view pixelFontName = "Minecraft";
  static constexpr std::string_view pixelNumberFontName = "PixelPlay";
  static constexpr std::string_view cjkPixelFontName = "Zpix";

  static std::string tokenURL();
  static std::string weatherURL(double latitude, double longitude);
  static std::string airQualityURL(double latitude, double longitude);
  static std::string airQualityFallbackURL(double latitude, double longitude);

  // "Calm" ... "Hurricane force", Beaufort force 0 to 12, localised.
  static const std::array<std::string, 13>& beaufortNames();

  // The main bundle's translation of `key`; the key itself when there is none.
  static std::string localizedString(std::string_view key);
};

}  // namespace corvane::today

#pragma once

#include <string>
#include <string_view>

#include "CorvaneShared/ServiceSettings.h"

namespace corvane::shared {

// The weather service's URLs, character for character as the service expects them:
//
//   B + "gettoken.aspx?id=" + I + "&secret=" + S
//   B + <path ending in "?id="> + I + "&secret=" + S + "&latitude=" + F + "&longitude=" + F
//   B + "getipaddress.aspx?id=" + I + "&secret=" + S
//
// with B the settings' base URL + "/app/corvane/v2/", I the client id, S the API secret and
// F a coordinate with one decimal ("%.1f", locale-free). Nothing is percent-encoded; the
// service takes the query as it is.
//
// Every URL holds the API secret: never print one, never put one in an error text.
class ServiceEndpoints {
 public:
  // The application's store identifier, also the client id sent as "id".
  static constexpr std::string_view appStoreID = "6499000001";
  static constexpr std::string_view clientID = appStoreID;

  static constexpr std::string_view servicePath = "/app/corvane/v2/";
  static constexpr std::string_view tokenPath = "gettoken.aspx?id=";
  static constexpr std::string_view weatherPath = "getweather.aspx?id=";
  static constexpr std::string_view airQualityPath = "getairquality.aspx?id=";
  static constexpr std::string_view airQualityFallbackPath = "getairquality2.aspx?id=";
  static constexpr std::string_view ipAddressPath = "getipaddress.aspx?id=";

  // B: the base URL (a trailing "/" of the setting is dropped) + "/app/corvane/v2/". A base
  // that is not https is refused: B is then the path alone, a URL no client can send, so
  // that the secret never goes out in the clear (ServiceSettings::problem() says why).
  static std::string serviceBase(const ServiceSettings& settings);

  static std::string tokenURL(const ServiceSettings& settings);
  static std::string serviceURL(const ServiceSettings& settings, std::string_view path,
                                double latitude, double longitude);
  static std::string weatherURL(const ServiceSettings& settings, double latitude, double longitude);
  static std::string airQualityURL(const ServiceSettings& settings, double latitude,
                                   double longitude);
  static std::string airQualityFallbackURL(const ServiceSettings& settings, double latitude,
                                           double longitude);
  static std::string ipAddressURL(const ServiceSettings& settings);
};

}  // namespace corvane::shared

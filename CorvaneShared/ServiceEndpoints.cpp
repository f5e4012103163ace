#include "CorvaneShared/ServiceEndpoints.h"

#include "CorvaneShared/NumberText.h"

namespace corvane::shared {
namespace {

// B + path + I + "&secret=" + S: the part every service URL starts with.
std::string credentialsURL(const ServiceSettings& settings, std::string_view path) {
  std::string url = ServiceEndpoints::serviceBase(settings);
  url += path;
  url += ServiceEndpoints::clientID;
  url += "&secret=";
  url += settings.apiSecret;
  return url;
}

}  // namespace

std::string ServiceEndpoints::serviceBase(const ServiceSettings& settings) {
  std::string_view base = settings.baseURL;
  // Every URL carries the secret: on a base that is not https (plain http, or no scheme, which
  // a client would take as http) it would cross the network in the clear.
  if (!base.starts_with("https://")) base = {};
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  std::string url(base);
  url += servicePath;
  return url;
}

std::string ServiceEndpoints::tokenURL(const ServiceSettings& settings) {
  return credentialsURL(settings, tokenPath);
}

std::string ServiceEndpoints::serviceURL(const ServiceSettings& settings, std::string_view path,
                                         double latitude, double longitude) {
  std::string url = credentialsURL(settings, path);
  url += "&latitude=";
  url += formatNumber(1, latitude);
  url += "&longitude=";
  url += formatNumber(1, longitude);
  return url;
}

std::string ServiceEndpoints::weatherURL(const ServiceSettings& settings, double latitude,
                                         double longitude) {
  return serviceURL(settings, weatherPath, latitude, longitude);
}

std::string ServiceEndpoints::airQualityURL(const ServiceSettings& settings, double latitude,
                                            double longitude) {
  return serviceURL(settings, airQualityPath, latitude, longitude);
}

std::string ServiceEndpoints::airQualityFallbackURL(const ServiceSettings& settings,
                                                    double latitude, double longitude) {
  return serviceURL(settings, airQualityFallbackPath, latitude, longitude);
}

std::string ServiceEndpoints::ipAddressURL(const ServiceSettings& settings) {
  return credentialsURL(settings, ipAddressPath);
}

}  // namespace corvane::shared

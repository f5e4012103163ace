#include "service/ServiceOptions.h"

#include <charconv>
#include <cmath>

#include "service/WeatherService.h"

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

std::optional<double> parseNumber(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

const char* ServiceOptions::usage() {
  return "usage: corvane-service [options]\n"
         "  --device-dir DIR        device directory (default: $CORVANE_DEVICE_DIR or "
         "~/.local/share/corvane)\n"
         "  --port N                port to listen on; 0 picks a free one (default 0)\n"
         "  --host ADDRESS          address to listen on (default 127.0.0.1)\n"
         "  --token-lifetime SEC    lifetime of issued tokens in seconds (default 3600)\n"
         "  --ip-location LAT,LON   what getipaddress.aspx answers (default Tokyo)\n"
         "  --now EPOCH             pin the documents' time (seconds since 1970)\n"
         "  --omit PRODUCT          leave a product out of the documents (repeatable):\n"
         "                          conditionsshort, fcsthourly24short, fcstdaily10short,\n"
         "                          metadata, globalairquality, data\n"
         "  --aq-source TEXT        the first air-quality source's \"source\" (e.g. mock)\n"
         "  --aq-index-zero         air-quality index 0 in both sources\n"
         "  --aq-fail               the first air-quality source answers 503\n"
         "  --help                  this text\n";
}

Result<ServiceOptions> ServiceOptions::parse(const std::vector<std::string>& arguments) {
  ServiceOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    auto bad = [&](const std::string& why) {
      return makeError(ErrorKind::InvalidInput, name + ": " + why);
    };

    if (name == "--help" || name == "-h") {
      options.showHelp = true;
    } else if (name == "--aq-index-zero") {
      options.documents.airQualityIndexZero = true;
    } else if (name == "--aq-fail") {
      options.airQualityFails = true;
    } else if (name == "--device-dir" || name == "--port" || name == "--host" ||
               name == "--token-lifetime" || name == "--ip-location" || name == "--now" ||
               name == "--omit" || name == "--aq-source") {
      auto v = value();
      if (!v) return bad("needs a value");
      if (name == "--device-dir") {
        if (v->empty()) return bad("needs a directory");
        options.deviceDir = *v;
      } else if (name == "--host") {
        if (v->empty()) return bad("needs an address");
        options.host = *v;
      } else if (name == "--port") {
        auto n = parseNumber(*v);
        if (!n || *n < 0 || *n > 65535 || std::floor(*n) != *n) return bad("not a port number");
        options.port = static_cast<int>(*n);
      } else if (name == "--token-lifetime") {
        auto n = parseNumber(*v);
        if (!n || *n < 0) return bad("not a number of seconds");
        options.tokenLifetimeSeconds = *n;
      } else if (name == "--now") {
        auto n = parseNumber(*v);
        if (!n || *n < 0) return bad("not seconds since 1970");
        options.pinnedNowSeconds = *n;
      } else if (name == "--ip-location") {
        auto comma = v->find(',');
        if (comma == std::string::npos) return bad("expects LAT,LON");
        auto lat = WeatherService::parseCoordinate(std::string_view(*v).substr(0, comma), 90.0);
        auto lon = WeatherService::parseCoordinate(std::string_view(*v).substr(comma + 1), 180.0);
        if (!lat || !lon) return bad("expects LAT,LON in range");
        options.ipLatitude = *lat;
        options.ipLongitude = *lon;
      } else if (name == "--omit") {
        if (!knownProducts().contains(*v)) return bad("unknown product " + *v);
        options.documents.omittedProducts.insert(*v);
      } else {
        options.documents.airQualitySource = *v;
      }
    } else {
      return makeError(ErrorKind::InvalidInput, "unknown option " + name);
    }
  }
  return options;
}

}  // namespace corvane::service

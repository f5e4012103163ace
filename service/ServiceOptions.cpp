/*
 * Maps the corvane-service command line onto a ServiceOptions object: declare() binds each option
 * to one of its fields, with the value kinds and bounds checked by the parser, and parse() runs a
 * fresh parser over the arguments and returns the filled-in object.
 */
#include "service/ServiceOptions.h"

#include <string>

namespace corvane::service {

using foundation::OptionValue;

void ServiceOptions::declare(foundation::OptionParser& parser) {
  // The values --omit accepts; each repetition must be one of them.
  const auto& products = knownProducts();
  // Bounded values: --port by 0 and 65535, --wind-direction-bytes by 1 and 16 << 20, that is
  // 16,777,216.
  parser
      .option(
          "--device-dir", OptionValue::path(deviceDir),
          std::string("device directory\n") + foundation::OptionParser::kDefaultDeviceDirectoryHelp)
      .option("--port", OptionValue::integer(port, 0, 65535),
              "port to listen on; 0 picks a free one (default 0)")
      .option("--host", OptionValue::text(host, "ADDRESS"),
              "address to listen on (default 127.0.0.1)")
      .option("--token-lifetime", OptionValue::seconds(tokenLifetimeSeconds, "SEC"),
              "lifetime of issued tokens in seconds (default 3600)")
      .option("--ip-location", OptionValue::coordinate([this](OptionValue::LatLon place) {
                // Both coordinates come from one value of the option, so they are always set
                // together.
                ipLatitude = place.latitude;
                ipLongitude = place.longitude;
              }),
              "what getipaddress.aspx answers (default Tokyo)")
      .option("--now", OptionValue::seconds(pinnedNowSeconds, "EPOCH"),
              "pin the documents' time (seconds since 1970)")
      .option("--answer-delay", OptionValue::seconds(answerDelaySeconds),
              "hold each weather and air-quality answer this long (a slow service)")
      .repeatable(
          "--omit",
          OptionValue::oneOf(documents.omittedProducts,
                             std::vector<std::string>(products.begin(), products.end()), "PRODUCT"),
          "leave a product out of the documents (repeatable):\n"
          "conditionsshort, fcsthourly24short, fcstdaily10short,\n"
          "metadata, globalairquality, data")
      .option("--aq-source", OptionValue::text(documents.airQualitySource),
              "the first air-quality source's \"source\" (e.g. mock)")
      .option("--wind-direction-bytes",
              OptionValue::integer(documents.observedWindDirectionBytes, 1, 16 << 20, "BYTES"),
              "the observed wind direction repeated to this many bytes")
      .option("--observed-phrase", OptionValue::text(documents.observedPhrase),
              "the observation's weather phrase, as given")
      .flag("--aq-index-zero", documents.airQualityIndexZero, "air-quality index 0 in both sources")
      .flag("--aq-fail", airQualityFails, "the first air-quality source answers 503");
}

foundation::Result<ServiceOptions> ServiceOptions::parse(
    const std::vector<std::string>& arguments) {
  ServiceOptions options;
  // The parser lives only in this call and its bindings point into `options`, so parsing ends
  // before `options` is returned by value.
  foundation::OptionParser parser("corvane-service");
  options.declare(parser);
  // On failure the parser's error is passed on and the partly filled options are dropped.
  if (auto parsed = parser.parse(arguments); !parsed) return parsed.error();
  return options;
}

}  // namespace corvane::service

/*
 * Builds placemarks from postal-address dictionaries and turns them into one console line:
 * fromAddress fills the parts the dictionary names and leaves the rest empty, and description
 * joins the present parts in a fixed order before the coordinate.
 */
#include "platform/location/Placemark.h"

#include <cstdio>

namespace corvane::location {

Placemark Placemark::fromAddress(LocationCoordinate2D coordinate,
                                 const std::map<std::string, std::string>& address) {
  // A key missing from the dictionary leaves its part nullopt, while a key with an empty value
  // gives a present, empty part.
  auto part = [&address](const char* key) -> std::optional<std::string> {
    const auto it = address.find(key);
    if (it == address.end()) return std::nullopt;
    return it->second;
  };
  Placemark placemark;
  placemark.thoroughfare = part(kPostalAddressStreetKey);
  placemark.subLocality = part(kPostalAddressSubLocalityKey);
  placemark.locality = part(kPostalAddressCityKey);
  placemark.subAdministrativeArea = part(kPostalAddressSubAdministrativeAreaKey);
  placemark.administrativeArea = part(kPostalAddressStateKey);
  placemark.postalCode = part(kPostalAddressPostalCodeKey);
  placemark.country = part(kPostalAddressCountryKey);
  placemark.isoCountryCode = part(kPostalAddressISOCountryCodeKey);
  placemark.coordinate = coordinate;
  return placemark;
}

std::string Placemark::description() const {
  std::string text;
  for (const auto* part : {&name, &thoroughfare, &subLocality, &locality, &subAdministrativeArea,
                           &administrativeArea, &postalCode, &country}) {
    if (!*part || (part == &subLocality && subLocality == name)) continue;
    if (!text.empty()) text += ", ";
    text += **part;
  }
  char where[64];
  // %+ always prints a sign, so within ±180 the text is at most 23 characters, as in
  // <+35.67730,+139.68590>; snprintf cuts anything longer to the buffer.
  std::snprintf(where, sizeof where, "<%+.5f,%+.5f>", coordinate.latitude, coordinate.longitude);
  return text.empty() ? std::string(where) : text + " @ " + where;
}

}  // namespace corvane::location

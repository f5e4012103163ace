#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/location/Coordinate.h"

namespace corvane::location {

// Keys of a postal-address dictionary, from which a placemark can be made.
inline constexpr const char* kPostalAddressStreetKey = "Street";
inline constexpr const char* kPostalAddressSubLocalityKey = "SubLocality";
inline constexpr const char* kPostalAddressCityKey = "City";
inline constexpr const char* kPostalAddressSubAdministrativeAreaKey = "SubAdministrativeArea";
inline constexpr const char* kPostalAddressStateKey = "State";
inline constexpr const char* kPostalAddressPostalCodeKey = "PostalCode";
inline constexpr const char* kPostalAddressCountryKey = "Country";
inline constexpr const char* kPostalAddressISOCountryCodeKey = "ISOCountryCode";

// One address at a point, as a geocoder or a map search finds it. Every part may be missing.
// A plain value.
struct Placemark {
  Placemark() = default;
  // The four parts that most callers set; the others are set by name.
  Placemark(std::optional<std::string> placeName, std::optional<std::string> street,
            std::optional<std::string> city, std::optional<std::string> countryName)
      : name(std::move(placeName)),
        thoroughfare(std::move(street)),
        locality(std::move(city)),
        country(std::move(countryName)) {}

  // A placemark at `coordinate` whose parts come from a postal-address dictionary (the keys
  // above; others are ignored): City gives the locality, State the administrative area, and so
  // on. Such a placemark has no name of its own (a map item's name can give it one).
  static Placemark fromAddress(LocationCoordinate2D coordinate,
                               const std::map<std::string, std::string>& address);

  std::optional<std::string> name;          // the place's own name
  std::optional<std::string> thoroughfare;  // the street
  std::optional<std::string> locality;      // the city
  std::optional<std::string> country;
  std::optional<std::string> subThoroughfare;        // the house number
  std::optional<std::string> subLocality;            // a district of the city
  std::optional<std::string> subAdministrativeArea;  // a county or prefecture
  std::optional<std::string> administrativeArea;     // a state or province
  std::optional<std::string> postalCode;
  std::optional<std::string> isoCountryCode;  // two capital letters ("JP")
  LocationCoordinate2D coordinate;

  // One line for the console: the present parts, then the coordinate, as in
  // "Hatsudai, Tokyo, Shibuya-ku, Tokyo, Japan @ <+35.67730,+139.68590>" (a sub-locality that
  // repeats the name is left out).
  std::string description() const;

  bool operator==(const Placemark&) const = default;
};

}  // namespace corvane::location

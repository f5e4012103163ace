#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/location/PlaceIndex.h"

// The rules the place index answers by: distances, how much a place counts, and which places
// are cities that the places around them belong to.
namespace corvane::location::placerules {

inline constexpr double kEarthRadiusKilometres = 6371.0088;
inline constexpr double kKilometresPerDegree = kEarthRadiusKilometres * std::numbers::pi / 180.0;

// A place counts as a city, which the places around it belong to, when it is a seat of the
// first two levels or has this many inhabitants; a city's reach grows with the cube root of
// its size, from kCityReachKilometres at 100,000 inhabitants, within the bounds below.
inline constexpr std::uint32_t kCityPopulation = 15000;
inline constexpr double kCityReachKilometres = 8.0;
inline constexpr double kLargestCityReachKilometres = 40.0;

inline double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

inline double distanceKilometres(double lat1, double lon1, double lat2, double lon2) {
  const double dLat = radians(lat2 - lat1);
  const double dLon = radians(lon2 - lon1);
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadiusKilometres * std::asin(std::min(1.0, std::sqrt(a)));
}

// How much a place counts when ranking search results and choosing a locality: its population,
// or for a seat whose population the data lack, a typical size of its rank.
inline double importanceOf(PlaceKind kind, std::uint32_t population) {
  if (population > 0) return population;
  switch (kind) {
    case PlaceKind::capital:
      return 1'000'000;
    case PlaceKind::firstLevelSeat:
      return 100'000;
    case PlaceKind::secondLevelSeat:
      return 20'000;
    case PlaceKind::town:
      return 1'000;
    case PlaceKind::section:
      return 500;
  }
  return 0;
}

inline bool isCity(PlaceKind kind, std::uint32_t population) {
  return kind == PlaceKind::capital || kind == PlaceKind::firstLevelSeat ||
         kind == PlaceKind::secondLevelSeat ||
         (kind == PlaceKind::town && population >= kCityPopulation);
}

inline double cityReachKilometres(PlaceKind kind, std::uint32_t population) {
  return std::clamp(kCityReachKilometres * std::cbrt(importanceOf(kind, population) / 100'000.0),
                    kCityReachKilometres, kLargestCityReachKilometres);
}

}  // namespace corvane::location::placerules

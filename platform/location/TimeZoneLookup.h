#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::location {

// Answers a latitude and longitude with an IANA time-zone identifier, offline.
//
// The data are many places whose zone is known (the bundle resource
// "timezones/places.txt", generated from open gazetteer data): a coordinate gets the zone
// of the nearest place, measured along the Earth's surface. Where no place lies within
// `kReachKilometres` (open sea, the ice caps) the answer is "GMT". Held-out places of the
// source data get their own zone right about 98.6 % of the time; the misses lie close to
// borders between zones.
//
// The shared instance loads its data once, on first use, and is immutable afterwards, so
// any thread may ask it. A lookup visits a few grid cells and takes microseconds.
class TimeZoneLookup {
 public:
  static constexpr double kReachKilometres = 500.0;
  static constexpr std::string_view kOpenSeaZone = "GMT";

  // The process's lookup over the bundle's data, kept for the life of the process. When the
  // resource is missing or malformed it prints one line and answers "GMT" everywhere.
  static const TimeZoneLookup& shared();
  // The same data, kept only while somebody holds it (a screen that shows local times): asked
  // for again after every holder let go, it is loaded again. Never null.
  static std::shared_ptr<const TimeZoneLookup> bundled();

  // Reads the text form: "#" comment lines, then "zones N" followed by N zone ids, one a
  // line, then "places M" followed by M lines "<lat> <lon> <zone index>" with the
  // coordinates in hundredths of a degree. Anything else is a Parse error naming the line.
  static foundation::Result<TimeZoneLookup> fromText(std::string_view text);
  static foundation::Result<TimeZoneLookup> fromFile(const std::filesystem::path& file);

  // The zone of the nearest place within reach, else "GMT". Latitudes are clamped to
  // [-90, 90] and longitudes taken modulo 360; a NaN or infinite coordinate gives "GMT".
  std::string zoneIdentifier(double latitude, double longitude) const;

  const std::vector<std::string>& zones() const { return zones_; }
  std::size_t placeCount() const { return places_.size(); }

 private:
  struct Place {
    float latitudeRadians;
    float longitudeRadians;
    float cosLatitude;
    std::uint16_t zone;
  };

  TimeZoneLookup() = default;
  void buildGrid();

  std::vector<std::string> zones_;
  // Places ordered by one-degree cell; the places of cell c are
  // places_[cellStart_[c], cellStart_[c + 1]).
  std::vector<Place> places_;
  std::vector<std::uint32_t> cellStart_;
};

}  // namespace corvane::location

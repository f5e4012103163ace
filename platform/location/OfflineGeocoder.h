#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/location/Geocoder.h"

namespace corvane::location {

// One city of the world-city table, as the geocoder keeps it.
struct WorldCity {
  std::string cityEn;
  std::string cityZh;
  std::string countryEn;
  std::string countryZh;
  double latitude = 0.0;
  double longitude = 0.0;
};

// The world-city table ("world-cities.json" of the bundle: an array of objects whose members
// are all strings) indexed on a one-degree grid. Immutable once built; any thread may read it.
class WorldCityIndex {
 public:
  // The bundle's table, loaded once on first use. Fails with NotFound or Parse when the
  // resource is missing or malformed (and keeps failing; the table is not read again).
  static const foundation::Result<std::shared_ptr<const WorldCityIndex>>& shared();

  // Reads the table's JSON text. A row with missing or non-numeric "lat"/"lon", or a
  // coordinate outside the globe, is skipped; text that is not an array fails (Parse).
  static foundation::Result<std::shared_ptr<const WorldCityIndex>> fromText(std::string_view text);
  static foundation::Result<std::shared_ptr<const WorldCityIndex>> fromFile(
      const std::filesystem::path& file);

  // The city nearest to the point along the Earth's surface, if one lies within
  // `reachKilometres`; nullptr otherwise or for a coordinate that is not finite.
  const WorldCity* nearest(double latitude, double longitude, double reachKilometres) const;

  std::size_t size() const { return cities_.size(); }

 private:
  WorldCityIndex() = default;
  void buildGrid();

  std::vector<WorldCity> cities_;  // ordered by grid cell
  // The cities of cell c are cities_[cellStart_[c], cellStart_[c + 1]).
  std::vector<std::uint32_t> cellStart_;
};

// Reverse geocoding without a network, from the world-city table: the nearest city within
// kReachKilometres gives one placemark whose name and locality are the city and whose country
// is the country; no city within reach gives an empty list (no error). Names are Chinese for a
// language that starts with "zh" (the app's "zhcn"/"zhtw" codes as well as "zh-Hans"/"zh-Hant"),
// English otherwise; a city without a Chinese name keeps its English one.
//
// Answers arrive on the main loop on its next turn. A table that cannot be loaded answers
// every request with its error.
class OfflineGeocoder final : public Geocoder {
 public:
  static constexpr double kReachKilometres = 50.0;

  // Over the bundle's table.
  OfflineGeocoder();
  // Over a given table, or a failed load whose error every request then gets (tests).
  explicit OfflineGeocoder(foundation::Result<std::shared_ptr<const WorldCityIndex>> index);

  void reverseGeocode(double latitude, double longitude, std::string language,
                      Completion completion) override;

  // The same answer, computed at once (no main loop involved).
  foundation::Result<std::vector<Placemark>> placemarks(double latitude, double longitude,
                                                        std::string_view language) const;

  static bool prefersChinese(std::string_view language);

 private:
  foundation::Result<std::shared_ptr<const WorldCityIndex>> index_;
};

}  // namespace corvane::location

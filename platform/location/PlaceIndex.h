#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Coordinate.h"
#include "platform/location/MapItem.h"
#include "platform/location/Placemark.h"

namespace corvane::location {

// Which names a placemark carries: Chinese ones where the data have them (in Simplified or in
// Traditional characters), else English.
enum class PlaceLanguage { english, chinese, traditionalChinese };

// The language of the names for a localisation identifier or app code: Chinese for anything
// that starts with "zh" ("zh-Hans", "zh-Hant", "zhcn", "zhtw"), English otherwise; written in
// Traditional characters where the localisation is served by the "zh-Hant" tables ("zh-Hant",
// "zh-TW", "zh-HK", "zh-MO") and for the app code "zhtw".
PlaceLanguage placeLanguageFor(std::string_view localization);

// What a place is, from most to least important as a locality.
enum class PlaceKind : std::uint8_t {
  capital,          // a country's capital
  firstLevelSeat,   // the seat of a state or province
  secondLevelSeat,  // the seat of a county or prefecture
  town,             // any other town or village
  section,          // a district or neighbourhood of a city, never a locality of its own
};

// The places of the world that the map search and the offline geocoder know: about 78,000
// populated places of every country (the bundle resource "map/places.txt", generated from
// GeoNames), each with its kind, population, country, first- and second-level administrative
// areas, English name and, for many, a Chinese name (in Simplified and in Traditional
// characters).
//
// Immutable once built, so any thread may read it; the shared instance is loaded once, on
// first use. Places are held on a one-degree grid for lookups by position; the names are laid
// out folded to lower case for search on the first search (the offline geocoder, which every
// launch asks, never searches by name).
class PlaceIndex {
 public:
  // The most results one search gives.
  static constexpr std::size_t kMaxResults = 25;
  // How far from a place a point may lie and still be named after it.
  static constexpr double kNameReachKilometres = 50.0;

  // The bundle's index, loaded on first use. NotFound or Parse when the resource is missing or
  // malformed (and every later call gets the same error; the file is not read again).
  static const foundation::Result<std::shared_ptr<const PlaceIndex>>& shared();

  // The text form: "#" comment lines; "countries N" and N lines "<code>\t<English>\t<Chinese>";
  // "areas N" and N lines "<English>\t<Chinese>" (the Chinese may be empty); "places N" and N
  // lines "<lat>\t<lon>\t<kind>\t<population>\t<country>\t<area 1>\t<area 2>\t<English>\t
  // <Chinese>" with coordinates in ten-thousandths of a degree, the kind one of the letters
  // C, A, B, T, S, and areas given by index (-1: none). The Chinese names are Simplified; a
  // line may end in one more field, the name in Traditional characters, where it differs
  // (absent or empty: the Simplified name serves both). Anything else is a Parse error naming
  // the line.
  static foundation::Result<std::shared_ptr<const PlaceIndex>> fromText(std::string_view text);
  static foundation::Result<std::shared_ptr<const PlaceIndex>> fromFile(
      const std::filesystem::path& file);

  std::size_t size() const { return places_.size(); }

  // The address of a point: its name is the nearest place within kNameReachKilometres; its
  // locality the town or city the point belongs to (the nearest city whose reach, which grows
  // with its size, covers the point; else the nearest place that is not a mere section of a
  // city); its areas and country those of the nearest place. nullopt when no place is within
  // reach, or for a coordinate that is not on the globe.
  std::optional<Placemark> placemarkAt(LocationCoordinate2D point, PlaceLanguage language) const;

  // The places whose names match a free-text query, best first, at most kMaxResults, each as a
  // map item named after the place. The query is lower-cased by Unicode rules and cut into
  // words at spaces and commas; its leading words must occur in a place's English or Chinese
  // name, any words left over in its areas or country (so "paris france" and "springfield, il"
  // work). Exact names rank before names that start with the query, then names with a word
  // that starts with it, then any other match; among equals, larger places first. Only places
  // inside `region` count, when one is given. An empty query finds nothing.
  std::vector<MapItem> search(std::string_view query, const std::optional<CoordinateRegion>& region,
                              PlaceLanguage language) const;

 private:
  struct Place {
    float latitude;
    float longitude;
    std::uint32_t population;
    std::uint32_t nameEn;  // offsets into names_ of NUL-terminated texts (0: the empty text)
    std::uint32_t nameZh;  // the Traditional name, where there is one, follows it in names_
    std::int32_t area1;    // indices into areas_, -1 for none
    std::int32_t area2;
    std::uint16_t country;
    PlaceKind kind;
    bool hasTraditional;  // fits the padding: a place stays 32 bytes
  };
  // The names of an area or a country, and the English one folded for search.
  struct Names {
    std::uint32_t en;
    std::uint32_t zh : 31;  // as in Place; the bit beside it keeps an area at 40 bytes
    std::uint32_t hasTraditional : 1;
    std::string folded;
  };
  struct Country {
    std::string code;  // "JP"
    Names names;
  };
  // The places that matter for an address at one point.
  struct Surroundings {
    const Place* nearest = nullptr;   // any place within reach
    const Place* locality = nullptr;  // the town or city the point belongs to
  };
  // A line-per-name text that search scans, with the place of each line.
  struct NameColumn {
    std::string lines;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> owners;
  };

  PlaceIndex() = default;
  void buildGrid();
  // Lays out english_ and chinese_ once, on the first search.
  void buildSearchColumns() const;
  std::string_view text(std::uint32_t offset) const;
  std::string_view chineseName(std::uint32_t zh, bool hasTraditional, PlaceLanguage language) const;
  std::string_view nameOf(const Place& place, PlaceLanguage language) const;
  std::optional<std::string> namesIn(const Names& names, PlaceLanguage language) const;
  Surroundings surroundings(LocationCoordinate2D point) const;
  Placemark placemark(const Place& place, const Place* locality, PlaceLanguage language) const;
  bool qualifiersMatch(const Place& place, const std::vector<std::string>& words,
                       std::size_t first) const;

  std::vector<Place> places_;  // ordered by grid cell
  std::vector<Country> countries_;
  std::vector<Names> areas_;
  std::string names_;  // every name once, NUL-terminated; offset 0 is the empty text
  mutable std::once_flag searchColumns_;
  mutable NameColumn english_;  // folded English names
  mutable NameColumn chinese_;  // Chinese names as they are
  // The places of cell c are places_[cellStart_[c], cellStart_[c + 1]).
  std::vector<std::uint32_t> cellStart_;
};

}  // namespace corvane::location

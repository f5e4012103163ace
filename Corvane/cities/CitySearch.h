#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/location/MapItem.h"
#include "platform/location/Placemark.h"
#include "platform/location/WorldCityTable.h"

namespace corvane::app {

// The offline search of the world-city table that the add-city screen's worldwide mode runs as
// the user types. A record matches when its English city or country name, lower-cased by
// Unicode's rules, contains the lower-cased query, or when its Chinese city or country name
// contains it as stored (a literal substring test, no folding). Matches keep table order.
//
// The English names are lower-cased and the coordinates read once, when the search is made, so
// that one search per keystroke scans the table without converting it again. Immutable; any
// thread.
class WorldCitySearch {
 public:
  explicit WorldCitySearch(std::shared_ptr<const location::WorldCityTable> table);

  // Whether `record` matches the already lower-cased `query`.
  static bool cityMatchesQuery(const location::WorldCityRecord& record, std::string_view query);

  // A map item for each match: named by the city's name in the language ("zhcn": the Chinese
  // names, any other code the English ones), its placemark at the record's coordinates (0 for
  // one that does not read) with the locality "<name>," and the country as administrative
  // area. The same name at the same coordinates is listed once.
  std::vector<location::MapItem> searchTable(std::string_view query,
                                             std::string_view languageCode) const;

  std::size_t recordCount() const { return entries_.size(); }

 private:
  struct Entry {
    const location::WorldCityRecord* record;
    std::string cityEnLower;
    std::string countryEnLower;
    location::LocationCoordinate2D coordinate;
    // An earlier record has the same coordinates and the same English (Chinese) name, so the
    // two may give equal results.
    bool twinEn = false;
    bool twinZh = false;
  };
  std::shared_ptr<const location::WorldCityTable> table_;
  std::vector<Entry> entries_;
};

// A search text long enough to search the table: at least two characters as a person counts
// them (one Chinese character is one).
bool isWorldSearchQuery(std::string_view text);

// The one-line address of a search result: house number and street, ", " when either is
// there and so is an administrative area (or its subdivision), then the locality, " " when
// both administrative areas are there, then the administrative area. The sub-administrative
// area itself is never written.
std::string parseAddress(const location::Placemark& placemark);

}  // namespace corvane::app

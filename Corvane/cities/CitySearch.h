#pragma once

#include <cstdint>
#include <map>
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
// The names are lower-cased and laid out one a line, column by column, when the search is
// made, so that a search per keystroke is four scans of memory; a match is only a record's
// place in the table until a row shows it (item()). Immutable; any thread.
class WorldCitySearch {
 public:
  explicit WorldCitySearch(std::shared_ptr<const location::WorldCityTable> table);

  // Whether `record` matches the already lower-cased `query`.
  static bool cityMatchesQuery(const location::WorldCityRecord& record, std::string_view query);

  // The records that match, by their place in the table, in table order. A record that gives
  // the same name (in the language: "zhcn" the Chinese names, any other code the English ones)
  // at the same coordinates as an earlier match is left out.
  std::vector<std::uint32_t> matches(std::string_view query, std::string_view languageCode) const;
  // The map item of match `record`: named by the city's name in the language, its placemark at
  // the record's coordinates (0 for one that does not read) with the locality "<name>," and the
  // country as administrative area.
  location::MapItem item(std::uint32_t record, std::string_view languageCode) const;
  // Every match made into its item at once.
  std::vector<location::MapItem> searchTable(std::string_view query,
                                             std::string_view languageCode) const;

  std::size_t recordCount() const { return entries_.size(); }
  const std::shared_ptr<const location::WorldCityTable>& table() const { return table_; }

 private:
  struct Entry {
    const location::WorldCityRecord* record;
    location::LocationCoordinate2D coordinate;
    // An earlier or later record has the same coordinates and the same English (Chinese)
    // name, so the two may give equal results.
    bool twinEn = false;
    bool twinZh = false;
  };
  // One name of every record a line, and where each line starts.
  struct Column {
    std::string lines;
    std::vector<std::uint32_t> starts;
  };
  // Marks in `hit` every record whose line in `column` holds `query`.
  static void scan(const Column& column, std::string_view query, std::vector<char>& hit);

  std::shared_ptr<const location::WorldCityTable> table_;
  std::vector<Entry> entries_;
  Column cityEn_, cityZh_, countryEn_, countryZh_;  // the English ones lower-cased
};

// The rows of the search's results table: the map items of a map search, given whole, or the
// matches of a world-table search, each made into its map item the first time a row asks for
// it (a two-letter query matches thousands of records, of which a screen shows a dozen).
// Main thread.
class SearchRows {
 public:
  SearchRows() = default;
  SearchRows(std::vector<location::MapItem> items);  // NOLINT: rows are their items
  SearchRows(std::shared_ptr<const WorldCitySearch> search, std::vector<std::uint32_t> matches,
             std::string languageCode);

  std::size_t size() const { return items_.size() + matches_.size(); }
  bool empty() const { return size() == 0; }
  // Row `row`, which must be below size().
  const location::MapItem& operator[](std::size_t row) const;

 private:
  std::vector<location::MapItem> items_;
  std::shared_ptr<const WorldCitySearch> search_;
  std::vector<std::uint32_t> matches_;
  std::string languageCode_;
  mutable std::map<std::size_t, location::MapItem> made_;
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

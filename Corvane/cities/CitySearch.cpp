/*
 * Builds, once per city table, four columns of names (English city and country lower-cased,
 * Chinese ones as stored). Each column is a run of newline-ended lines plus the offset where each
 * line starts. It also flags records that share a name and coordinate with another record.
 * matches() scans each column with memmem, marks the records whose line holds the query, then
 * keeps them in table order, dropping a twin whose name and coordinate an earlier kept match
 * already gave. item() turns one match into a map item only when asked, which SearchRows does per
 * row and caches.
 */
#include "Corvane/cities/CitySearch.h"

#include <string.h>  // memmem

#include <unordered_set>

#include "platform/foundation/Graphemes.h"

namespace corvane::app {

namespace {

bool present(const std::optional<std::string>& part) {
  return part.has_value();
}

// An absent part reads as empty text, so parseAddress can append every part without checking it
// first.
std::string partOf(const std::optional<std::string>& part) {
  return part.value_or(std::string());
}

// The identity a map item's equality looks at: its name and its coordinate.
struct ItemKey {
  std::string name;
  double latitude;
  double longitude;
  bool operator==(const ItemKey&) const = default;
};

struct ItemKeyHash {
  // XORs the three field hashes, the coordinates scaled by different multipliers so that swapped
  // latitude and longitude tend to differ; equality still compares all three fields, so a
  // collision only costs time.
  std::size_t operator()(const ItemKey& key) const {
    const std::size_t h = std::hash<std::string>()(key.name);
    return h ^ (std::hash<double>()(key.latitude) * 31) ^
           (std::hash<double>()(key.longitude) * 131);
  }
};

}  // namespace

WorldCitySearch::WorldCitySearch(std::shared_ptr<const location::WorldCityTable> table)
    : table_(std::move(table)) {
  // With no table, every column and entries_ stay empty, so recordCount() is 0 and matches()
  // returns nothing, even for the empty query.
  if (!table_) return;
  entries_.reserve(table_->records().size());
  auto addLine = [](Column& column, std::string_view name) {
    // The start is recorded before the line's bytes, so starts[i] is record i's first byte; e.g.
    // names "ab" and "c" give lines "ab\nc\n" and starts {0, 3}.
    column.starts.push_back(static_cast<std::uint32_t>(column.lines.size()));
    // A line break inside a name would join two lines; no name of the table holds one.
    for (char c : name) column.lines.push_back(c == '\n' ? ' ' : c);
    column.lines.push_back('\n');
  };
  for (const auto& record : table_->records()) {
    // A coordinate that does not read becomes 0, and that 0 is what twin keys and items use too.
    entries_.push_back({&record, {record.latitude().value_or(0), record.longitude().value_or(0)}});
    addLine(cityEn_, foundation::lowercased(record.cityEn));
    addLine(cityZh_, record.cityZh);
    addLine(countryEn_, foundation::lowercased(record.countryEn));
    addLine(countryZh_, record.countryZh);
  }
  std::unordered_set<ItemKey, ItemKeyHash> en;
  std::unordered_set<ItemKey, ItemKeyHash> zh;
  // Forward pass: the insert fails for the second and later records with the same name and
  // coordinate, so those are marked; the first of each group is not yet.
  for (Entry& entry : entries_) {
    const double lat = entry.coordinate.latitude;
    const double lon = entry.coordinate.longitude;
    entry.twinEn = !en.insert(ItemKey{entry.record->cityEn, lat, lon}).second;
    entry.twinZh = !zh.insert(ItemKey{entry.record->cityZh, lat, lon}).second;
  }
  // The first of twins is a twin too: it is the one the later ones are compared with.
  en.clear();
  zh.clear();
  // Walking backward, the first of a group finds a later member already in the set, so every
  // member of a group of two or more ends marked and a unique record stays unmarked.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const double lat = it->coordinate.latitude;
    const double lon = it->coordinate.longitude;
    it->twinEn = !en.insert(ItemKey{it->record->cityEn, lat, lon}).second || it->twinEn;
    it->twinZh = !zh.insert(ItemKey{it->record->cityZh, lat, lon}).second || it->twinZh;
  }
}

bool WorldCitySearch::cityMatchesQuery(const location::WorldCityRecord& record,
                                       std::string_view query) {
  // Works on one record without the columns, lower-casing the English names per call; only the
  // names are folded here, so the caller folds the query.
  return foundation::lowercased(record.cityEn).find(query) != std::string::npos ||
         record.cityZh.find(query) != std::string::npos ||
         foundation::lowercased(record.countryEn).find(query) != std::string::npos ||
         record.countryZh.find(query) != std::string::npos;
}

// Jumps from hit to hit rather than line by line: memmem finds the next occurrence anywhere in the
// rest of the column, the cursor moves to the line holding it, and the search resumes at the next
// line's start. matches() never passes a query holding '\n', so a hit never spans two names.
void WorldCitySearch::scan(const Column& column, std::string_view query, std::vector<char>& hit) {
  const char* begin = column.lines.data();
  const char* end = begin + column.lines.size();
  std::size_t line = 0;
  for (const char* at = begin; at < end;) {
    const void* found = memmem(at, static_cast<std::size_t>(end - at), query.data(), query.size());
    if (found == nullptr) return;
    const auto offset = static_cast<std::uint32_t>(static_cast<const char*>(found) - begin);
    // Hits come in order, so the line of this one is at or after the last one's.
    while (line + 1 < column.starts.size() && column.starts[line + 1] <= offset) ++line;
    hit[line] = 1;
    // After a hit on the last line nothing is left to search, and starts[line + 1] would be past
    // the end.
    if (line + 1 == column.starts.size()) return;
    at = begin + column.starts[line + 1];  // one hit per name is enough
  }
}

std::vector<std::uint32_t> WorldCitySearch::matches(std::string_view query,
                                                    std::string_view languageCode) const {
  const std::string q = foundation::lowercased(query);
  std::vector<std::uint32_t> found;
  // No name holds a line break; and every name holds the empty text.
  if (q.find('\n') != std::string::npos) return found;
  // The empty query marks every record without scanning; e.g. a table of 3 records with no twins
  // gives {0, 1, 2}.
  std::vector<char> hit(entries_.size(), q.empty() ? 1 : 0);
  if (!q.empty()) {
    for (const Column* column : {&cityEn_, &cityZh_, &countryEn_, &countryZh_})
      scan(*column, q, hit);
  }
  // Any code other than exactly "zhcn" picks the English names and the English twin flags.
  const bool chinese = languageCode == "zhcn";
  // Only records with a twin can repeat an earlier result; the others need no look-up.
  std::unordered_set<ItemKey, ItemKeyHash> seen;
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    if (!hit[i]) continue;
    const Entry& entry = entries_[i];
    // Only twins go through the set, so it holds at most the twin matches; the first match of a
    // group is kept and later ones with the same key are skipped.
    if (chinese ? entry.twinZh : entry.twinEn) {
      const std::string& name = chinese ? entry.record->cityZh : entry.record->cityEn;
      if (!seen.insert(ItemKey{name, entry.coordinate.latitude, entry.coordinate.longitude}).second)
        continue;
    }
    found.push_back(i);
  }
  return found;
}

location::MapItem WorldCitySearch::item(std::uint32_t record, std::string_view languageCode) const {
  // `record` is a place in the table as matches() returns it and must be below recordCount().
  const Entry& entry = entries_[record];
  const bool chinese = languageCode == "zhcn";
  const std::string& name = chinese ? entry.record->cityZh : entry.record->cityEn;
  const std::string& country = chinese ? entry.record->countryZh : entry.record->countryEn;
  location::MapItem made(location::Placemark::fromAddress(
      entry.coordinate, {{location::kPostalAddressCityKey, name + ","},
                         {location::kPostalAddressStateKey, country}}));
  made.setName(name);
  return made;
}

std::vector<location::MapItem> WorldCitySearch::searchTable(std::string_view query,
                                                            std::string_view languageCode) const {
  std::vector<location::MapItem> items;
  // Makes every item at once; SearchRows defers this to the rows the table draws.
  for (const std::uint32_t record : matches(query, languageCode))
    items.push_back(item(record, languageCode));
  return items;
}

SearchRows::SearchRows(std::vector<location::MapItem> items) : items_(std::move(items)) {}

SearchRows::SearchRows(std::shared_ptr<const WorldCitySearch> search,
                       std::vector<std::uint32_t> matches, std::string languageCode)
    : search_(std::move(search)),
      matches_(std::move(matches)),
      languageCode_(std::move(languageCode)) {}

const location::MapItem& SearchRows::operator[](std::size_t row) const {
  // Rows below items_.size() are the given items; the rest index matches_ from zero, e.g. with 2
  // items and matches {7, 9}, row 3 makes the item of record 9.
  if (row < items_.size()) return items_[row];
  auto made = made_.find(row);
  if (made == made_.end()) {
    // Made on first access and kept in made_; the reference returned stays valid because std::map
    // does not move its elements when others are inserted.
    made = made_.emplace(row, search_->item(matches_[row - items_.size()], languageCode_)).first;
  }
  return made->second;
}

bool isWorldSearchQuery(std::string_view text) {
  // Counts grapheme clusters rather than bytes, so two Chinese characters pass though one alone
  // does not.
  return foundation::graphemeCount(text) >= 2;
}

std::string parseAddress(const location::Placemark& placemark) {
  const bool street = present(placemark.subThoroughfare) || present(placemark.thoroughfare);
  const bool area =
      present(placemark.subAdministrativeArea) || present(placemark.administrativeArea);
  std::string line = partOf(placemark.subThoroughfare);
  if (present(placemark.subThoroughfare) && present(placemark.thoroughfare)) line += " ";
  line += partOf(placemark.thoroughfare);
  if (street && area) line += ", ";
  line += partOf(placemark.locality);
  // E.g. with no street, locality "Springfield", and both a sub-administrative area and an
  // administrative area "IL", the line is "Springfield IL".
  if (present(placemark.subAdministrativeArea) && present(placemark.administrativeArea)) {
    line += " ";
  }
  line += partOf(placemark.administrativeArea);
  return line;
}

}  // namespace corvane::app

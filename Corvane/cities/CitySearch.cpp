#include "Corvane/cities/CitySearch.h"

#include <unordered_set>

#include "platform/foundation/Graphemes.h"

namespace corvane::app {

namespace {

bool present(const std::optional<std::string>& part) {
  return part.has_value();
}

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
  std::size_t operator()(const ItemKey& key) const {
    const std::size_t h = std::hash<std::string>()(key.name);
    return h ^ (std::hash<double>()(key.latitude) * 31) ^
           (std::hash<double>()(key.longitude) * 131);
  }
};

}  // namespace

WorldCitySearch::WorldCitySearch(std::shared_ptr<const location::WorldCityTable> table)
    : table_(std::move(table)) {
  if (!table_) return;
  entries_.reserve(table_->records().size());
  for (const auto& record : table_->records()) {
    entries_.push_back({&record,
                        foundation::lowercased(record.cityEn),
                        foundation::lowercased(record.countryEn),
                        {record.latitude().value_or(0), record.longitude().value_or(0)}});
  }
  std::unordered_set<ItemKey, ItemKeyHash> en;
  std::unordered_set<ItemKey, ItemKeyHash> zh;
  for (Entry& entry : entries_) {
    const double lat = entry.coordinate.latitude;
    const double lon = entry.coordinate.longitude;
    entry.twinEn = !en.insert(ItemKey{entry.record->cityEn, lat, lon}).second;
    entry.twinZh = !zh.insert(ItemKey{entry.record->cityZh, lat, lon}).second;
  }
  // The first of twins is a twin too: it is the one the later ones are compared with.
  en.clear();
  zh.clear();
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const double lat = it->coordinate.latitude;
    const double lon = it->coordinate.longitude;
    it->twinEn = !en.insert(ItemKey{it->record->cityEn, lat, lon}).second || it->twinEn;
    it->twinZh = !zh.insert(ItemKey{it->record->cityZh, lat, lon}).second || it->twinZh;
  }
}

bool WorldCitySearch::cityMatchesQuery(const location::WorldCityRecord& record,
                                       std::string_view query) {
  return foundation::lowercased(record.cityEn).find(query) != std::string::npos ||
         record.cityZh.find(query) != std::string::npos ||
         foundation::lowercased(record.countryEn).find(query) != std::string::npos ||
         record.countryZh.find(query) != std::string::npos;
}

std::vector<location::MapItem> WorldCitySearch::searchTable(std::string_view query,
                                                            std::string_view languageCode) const {
  const std::string q = foundation::lowercased(query);
  const bool chinese = languageCode == "zhcn";
  std::vector<location::MapItem> items;
  std::unordered_set<ItemKey, ItemKeyHash> seen;
  items.reserve(64);
  for (const Entry& entry : entries_) {
    const auto& record = *entry.record;
    const bool matches = entry.cityEnLower.find(q) != std::string::npos ||
                         record.cityZh.find(q) != std::string::npos ||
                         entry.countryEnLower.find(q) != std::string::npos ||
                         record.countryZh.find(q) != std::string::npos;
    if (!matches) continue;
    const std::string& name = chinese ? record.cityZh : record.cityEn;
    const std::string& country = chinese ? record.countryZh : record.countryEn;
    const location::LocationCoordinate2D at{record.latitude().value_or(0),
                                            record.longitude().value_or(0)};
    if (!seen.insert(ItemKey{name, at.latitude, at.longitude}).second) continue;
    location::MapItem item(
        location::Placemark::fromAddress(at, {{location::kPostalAddressCityKey, name + ","},
                                              {location::kPostalAddressStateKey, country}}));
    item.setName(name);
    items.push_back(std::move(item));
  }
  return items;
}

bool isWorldSearchQuery(std::string_view text) {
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
  if (present(placemark.subAdministrativeArea) && present(placemark.administrativeArea)) {
    line += " ";
  }
  line += partOf(placemark.administrativeArea);
  return line;
}

}  // namespace corvane::app

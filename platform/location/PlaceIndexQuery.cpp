// Search by name: the part of PlaceIndex that answers typed queries.

#include <string.h>  // memmem

#include <algorithm>
#include <string>
#include <vector>

#include "platform/location/PlaceIndex.h"
#include "platform/location/PlaceRules.h"
#include "platform/location/TextMatching.h"

namespace corvane::location {

using namespace placerules;
using namespace textmatch;

bool PlaceIndex::qualifiersMatch(const Place& place, const std::vector<std::string>& words,
                                 std::size_t first) const {
  const Country& country = countries_[place.country];
  for (std::size_t w = first; w < words.size(); ++w) {
    const std::string& word = words[w];
    auto inNames = [&](const Names& names) {
      return names.folded.find(word) != std::string::npos ||
             (names.zh != 0 && text(names.zh).find(word) != std::string_view::npos);
    };
    const bool matches =
        inNames(country.names) || folded(country.code) == word ||
        (place.area1 >= 0 && inNames(areas_[static_cast<std::size_t>(place.area1)])) ||
        (place.area2 >= 0 && inNames(areas_[static_cast<std::size_t>(place.area2)]));
    if (!matches) return false;
  }
  return true;
}

std::vector<MapItem> PlaceIndex::search(std::string_view query,
                                        const std::optional<CoordinateRegion>& region,
                                        PlaceLanguage language) const {
  const std::vector<std::string> words = wordsOf(folded(query));
  struct Candidate {
    std::uint32_t place;
    MatchClass match;
    double importance;
  };
  std::vector<Candidate> candidates;
  // All the words as a name first; then fewer and fewer leading words as the name, the others
  // naming its area or country.
  for (std::size_t nameWords = words.size(); nameWords > 0 && candidates.empty(); --nameWords) {
    std::string needle = words[0];
    for (std::size_t w = 1; w < nameWords; ++w) needle += " " + words[w];
    std::vector<bool> seen(places_.size());
    const std::string needleZh = simplified(needle);
    for (const NameColumn* column : {&english_, &chinese_}) {
      const std::string& wanted = column == &chinese_ ? needleZh : needle;
      const char* begin = column->lines.data();
      const char* end = begin + column->lines.size();
      // A single Latin letter inside a name says little ("a" is in most of them): it counts
      // only where the name or one of its words starts with it.
      const bool letter = wanted.size() == 1 && static_cast<unsigned char>(wanted[0]) < 0x80;
      auto next = [&](const char* from) -> const char* {
        while (from < end) {
          const void* hit =
              memmem(from, static_cast<std::size_t>(end - from), wanted.data(), wanted.size());
          if (hit == nullptr) return nullptr;
          const char* at = static_cast<const char*>(hit);
          if (!letter || at == begin || isWordBreak(at[-1])) return at;
          from = at + 1;
        }
        return nullptr;
      };
      // memmem scans the whole column at memory speed; a hit is mapped back to its line.
      std::size_t line = 0;
      for (const char* at = begin; at < end;) {
        const char* hit = next(at);
        if (hit == nullptr) break;
        const auto offset = static_cast<std::uint32_t>(hit - begin);
        // Hits come in order, so the line of this one is at or after the last one's.
        while (line + 1 < column->starts.size() && column->starts[line + 1] <= offset) ++line;
        const std::uint32_t start = column->starts[line];
        const std::uint32_t stop = line + 1 < column->starts.size()
                                       ? column->starts[line + 1] - 1
                                       : static_cast<std::uint32_t>(column->lines.size() - 1);
        at = begin + stop + 1;  // one hit per name is enough

        const std::uint32_t owner = column->owners[line];
        const Place& place = places_[owner];
        if (region && !region->contains({place.latitude, place.longitude})) continue;
        if (seen[owner] || !qualifiersMatch(place, words, nameWords)) continue;
        seen[owner] = true;
        const std::string_view name(begin + start, stop - start);
        candidates.push_back(
            {owner, classify(name, wanted), importanceOf(place.kind, place.population)});
      }
    }
  }
  const auto best =
      candidates.begin() + static_cast<std::ptrdiff_t>(std::min(kMaxResults, candidates.size()));
  // Among places of the same rank the one nearer the region's centre comes first; distances are
  // worked out only for such ties, which are rare.
  auto distance = [&](std::uint32_t i) {
    if (!region) return 0.0;
    return distanceKilometres(region->center.latitude, region->center.longitude,
                              places_[i].latitude, places_[i].longitude);
  };
  std::partial_sort(candidates.begin(), best, candidates.end(),
                    [&](const Candidate& a, const Candidate& b) {
                      if (a.match != b.match) return a.match < b.match;
                      if (a.importance != b.importance) return a.importance > b.importance;
                      const double da = distance(a.place);
                      const double db = distance(b.place);
                      if (da != db) return da < db;
                      return a.place < b.place;
                    });
  std::vector<MapItem> items;
  for (auto candidate = candidates.begin(); candidate != best; ++candidate) {
    const Place& place = places_[candidate->place];
    // A city is its own locality; a smaller place belongs to the town or city around it.
    const Place* locality = isCity(place.kind, place.population)
                                ? &place
                                : surroundings({place.latitude, place.longitude}).locality;
    MapItem item(placemark(place, locality, language));
    item.setName(std::string(nameOf(place, language)));
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace corvane::location

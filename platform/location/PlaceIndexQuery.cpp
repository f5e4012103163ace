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

namespace {

// Whether `name` holds `wanted`. A single Latin letter inside a name says little ("a" is in
// most of them): it counts only where the name or one of its words starts with it.
bool containsName(std::string_view name, std::string_view wanted) {
  const bool letter = wanted.size() == 1 && static_cast<unsigned char>(wanted[0]) < 0x80;
  for (auto at = name.find(wanted); at != std::string_view::npos; at = name.find(wanted, at + 1)) {
    if (!letter || at == 0 || isWordBreak(name[at - 1])) return true;
  }
  return false;
}

}  // namespace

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
  if (words.empty()) return {};
  std::call_once(searchColumns_, [this] { buildSearchColumns(); });
  // The name may be made of the first k words, for the largest k that finds anything, the
  // words after them naming its area or country. Every such name starts with the first word,
  // so one scan of each column for that word finds every place that could match; the longer
  // names are then tried on the few lines hit. needles[k - 1] are the first k words joined by
  // spaces (a prefix of the whole), in English and in Simplified Chinese.
  struct Needles {
    std::string all;
    std::vector<std::size_t> ends;  // the length of the first k words, k = 1...
    std::string_view first(std::size_t k) const {
      return std::string_view(all).substr(0, ends[k - 1]);
    }
  };
  auto join = [&words](bool chinese) {
    Needles needles;
    for (const std::string& word : words) {
      if (!needles.all.empty()) needles.all += ' ';
      needles.all += chinese ? simplified(word) : word;
      needles.ends.push_back(needles.all.size());
    }
    return needles;
  };
  const Needles english = join(false);
  const Needles chinese = join(true);

  struct Candidate {
    std::uint32_t place;
    MatchClass match;
    double importance;
    std::size_t nameWords;
  };
  std::vector<Candidate> candidates;
  std::size_t bestWords = 0;
  for (const NameColumn* column : {&english_, &chinese_}) {
    const Needles& needles = column == &chinese_ ? chinese : english;
    const std::string_view firstWord = needles.first(1);
    const char* begin = column->lines.data();
    const char* end = begin + column->lines.size();
    // memmem scans the whole column at memory speed; a hit is mapped back to its line.
    std::size_t line = 0;
    for (const char* at = begin; at < end;) {
      const void* hit =
          memmem(at, static_cast<std::size_t>(end - at), firstWord.data(), firstWord.size());
      if (hit == nullptr) break;
      const auto offset = static_cast<std::uint32_t>(static_cast<const char*>(hit) - begin);
      // Hits come in order, so the line of this one is at or after the last one's.
      while (line + 1 < column->starts.size() && column->starts[line + 1] <= offset) ++line;
      const std::uint32_t start = column->starts[line];
      const std::uint32_t stop = line + 1 < column->starts.size()
                                     ? column->starts[line + 1] - 1
                                     : static_cast<std::uint32_t>(column->lines.size() - 1);
      at = begin + stop + 1;  // one look at each name is enough

      const std::uint32_t owner = column->owners[line];
      const Place& place = places_[owner];
      if (region && !region->contains({place.latitude, place.longitude})) continue;
      const std::string_view name(begin + start, stop - start);
      // The most leading words this name holds, the rest naming its area or country; a name
      // can only hold as many words as fit in it.
      auto k = static_cast<std::size_t>(
          std::upper_bound(needles.ends.begin(), needles.ends.end(), name.size()) -
          needles.ends.begin());
      for (; k > 0 && k >= bestWords; --k) {
        const std::string_view wanted = needles.first(k);
        if (!containsName(name, wanted) || !qualifiersMatch(place, words, k)) continue;
        bestWords = std::max(bestWords, k);
        candidates.push_back(
            {owner, classify(name, wanted), importanceOf(place.kind, place.population), k});
        break;
      }
    }
  }
  // Only the names of the most words count; a place found in both columns counts once, as
  // its English name matched.
  std::vector<bool> seen(places_.size());
  std::erase_if(candidates, [&](const Candidate& candidate) {
    if (candidate.nameWords != bestWords || seen[candidate.place]) return true;
    seen[candidate.place] = true;
    return false;
  });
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

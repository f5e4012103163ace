#include "CorvaneShared/SavedCityLookup.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/Value.h"

namespace corvane::shared {

namespace {

using Found = std::vector<SavedCityLookup::Coordinates>;

// What each run of the list holds for the names asked for so far, by run name. Runs of lists no
// longer stored are let go after each lookup.
struct Kept {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, Found, std::less<>>, std::less<>> runs;
};

Kept& kept() {
  static Kept k;
  return k;
}

[[maybe_unused]] const bool kSavedCityLookupResetRegistered =
    foundation::SingletonRegistry::add("SavedCityLookup", [] { SavedCityLookup::forget(); });

// Hands each JSON object at the list's level in `run` to `row`: a run is a stretch of the list's
// text holding whole rows, with the separators around them and perhaps the list's brackets.
template <class Row>
void forEachObject(std::string_view run, Row row) {
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t at = 0; at < run.size(); ++at) {
    const char c = run[at];
    if (c == '"') {
      at = foundation::closingQuote(run, at + 1);
    } else if (c == '{') {
      if (depth++ == 0) start = at;
    } else if (c == '}' && depth > 0 && --depth == 0) {
      row(run.substr(start, at + 1 - start));
    }
  }
}

// The rows of `run` whose "location_city" is `name`. Only a row that holds the name as the list
// writes it, or any escape (which may spell it otherwise), can be one: the others are not parsed.
Found rowsNamed(std::string_view run, std::string_view name, std::string_view quoted) {
  Found found;
  auto mayHold = [quoted](std::string_view text) {
    return text.find(quoted) != std::string_view::npos || text.find('\\') != std::string_view::npos;
  };
  if (!mayHold(run)) return found;
  // A row nests as deep as the whole list may, less the list itself.
  constexpr foundation::JsonLimits kRowLimits = foundation::JsonLimits::depthOnly(63);
  forEachObject(run, [&](std::string_view text) {
    if (!mayHold(text) || !kRowLimits.check(text)) return;
    const auto row = json::tryParse(text);
    if (!row || !row->isObject()) return;
    const json::Value city = (*row)["location_city"];
    if (!city.isString() || city.asText() != name) return;
    found.push_back({(*row)["latitude"].asDouble(), (*row)["longitude"].asDouble()});
  });
  return found;
}

}  // namespace

std::optional<Found> SavedCityLookup::find(std::string_view name) {
  const auto defaults = AppGroupReader::suite();
  if (!defaults) return std::nullopt;
  const std::string quoted = json::Value(name).renderCompact().valueOr("");
  Kept& k = kept();
  std::lock_guard lock(k.mutex);
  Found unnamed;  // what runs without a name hold: read every time
  const auto names = defaults->readTextRuns(
      AppGroupKeys::locationData.name(),
      [&k, name](std::string_view run) {
        if (run.empty()) return true;
        const auto found = k.runs.find(run);
        return found == k.runs.end() || !found->second.contains(name);
      },
      [&](std::string_view run, std::string_view bytes) {
        Found found = rowsNamed(bytes, name, quoted);
        if (run.empty()) {
          unnamed.insert(unnamed.end(), found.begin(), found.end());
          return;
        }
        k.runs[std::string(run)].insert_or_assign(std::string(name), std::move(found));
      });
  if (!names) return std::nullopt;
  Found all;
  std::set<std::string, std::less<>> current;
  for (const auto& run : *names) {
    if (run.empty()) {
      all.insert(all.end(), unnamed.begin(), unnamed.end());
      continue;
    }
    current.insert(run);
    const auto& found = k.runs[run][std::string(name)];
    all.insert(all.end(), found.begin(), found.end());
  }
  std::erase_if(k.runs, [&current](const auto& entry) { return !current.contains(entry.first); });
  return all;
}

void SavedCityLookup::forget() {
  std::lock_guard lock(kept().mutex);
  kept().runs.clear();
}

}  // namespace corvane::shared

/*
 * Loads the world-city table from its JSON text and checks that text's form. fromText parses
 * leniently into records, and bundled caches a table that loaded without error behind a weak
 * pointer. checkForm is a separate strict pass that builds no table. A record's coordinates stay
 * as text until latitude() or longitude() parse them.
 */
#include "platform/location/WorldCityTable.h"

#include <cmath>
#include <mutex>
#include <set>

#include "platform/base/NumberFormat.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/json/Value.h"

namespace corvane::location {

namespace {

using foundation::ErrorKind;
using foundation::makeError;
using Loaded = foundation::Result<std::shared_ptr<const WorldCityTable>>;

std::optional<double> degrees(const std::string& text, double limit) {
  auto value = foundation::parseFixedDecimal(text);
  // The limit is inclusive, so "90" is a valid latitude and "90.5" is not; text that does not
  // parse also gives nullopt.
  if (!value || std::fabs(*value) > limit) return std::nullopt;
  return value;
}

// The index is the record's zero-based position in the array.
foundation::Error badRecord(std::size_t index, std::string_view why) {
  return makeError(ErrorKind::Parse,
                   "world city " + std::to_string(index) + ": " + std::string(why));
}

}  // namespace

std::optional<double> WorldCityRecord::latitude() const {
  return degrees(lat, 90.0);
}

std::optional<double> WorldCityRecord::longitude() const {
  return degrees(lon, 180.0);
}

Loaded WorldCityTable::bundled() {
  // Held weakly: only the city screens need the table, and it is a few megabytes.
  static std::mutex mutex;
  static std::weak_ptr<const WorldCityTable> held;
  // The lock is held through the load, so concurrent callers read the file once.
  std::lock_guard lock(mutex);
  if (auto table = held.lock()) return table;
  auto path = foundation::Bundle::main().pathForResource("world-cities", "json");
  if (!path) return Loaded(makeError(ErrorKind::NotFound, "the world-city table is missing"));
  auto table = fromFile(*path);
  // Only a success is cached; after a failure the next call reads the file again.
  if (table) held = *table;
  return table;
}

Loaded WorldCityTable::fromFile(const std::filesystem::path& file) {
  auto bytes = foundation::DeviceDirectory::readFile(file);
  if (!bytes) return bytes.error();
  return fromText(std::move(bytes).value());
}

Loaded WorldCityTable::fromText(std::string text) {
  const auto rows = json::parse(text);
  if (!rows.isArray())
    return makeError(ErrorKind::Parse, "the world-city table is not a JSON array");
  // Uses new rather than make_shared, because make_shared cannot reach the private constructor.
  auto table = std::shared_ptr<WorldCityTable>(new WorldCityTable());
  table->records_.reserve(rows.size());
  for (const auto& row : rows.asArray()) {
    if (!row.isObject()) continue;
    auto member = [&row](const char* key) {
      return row[key].isString() ? row[key].asText() : std::string();
    };
    // The braced order follows WorldCityRecord's member order, which matches kMembers.
    table->records_.push_back({member("id"), member("cityEn"), member("cityZh"),
                               member("countryCode"), member("countryEn"), member("countryZh"),
                               member("lat"), member("lon")});
  }
  // The text is moved in only after the parsed rows have been used.
  table->text_ = std::move(text);
  return std::shared_ptr<const WorldCityTable>(std::move(table));
}

foundation::Result<std::size_t> WorldCityTable::checkForm(std::string_view text) {
  const auto parsed = json::tryParse(text);
  if (!parsed || !parsed->isArray()) {
    return makeError(ErrorKind::Parse, "world cities: not a JSON array");
  }
  const json::Value& table = *parsed;
  const std::vector<std::string> members(kMembers.begin(), kMembers.end());
  std::set<std::string, std::less<>> ids;
  for (std::size_t index = 0; index < table.size(); ++index) {
    const json::Value record = table[index];
    // Equality with the eight names in order rules out missing, extra and reordered members.
    if (record.keys() != members) {
      return badRecord(index,
                       "members are not id, cityEn, cityZh, countryCode, countryEn, "
                       "countryZh, lat, lon");
    }
    for (std::string_view member : kMembers) {
      if (!record[member].isString()) return badRecord(index, std::string(member) + " is not text");
    }
    // Ids are compared as exact text, so "1" and "01" are different ids.
    if (!ids.insert(record["id"].asText()).second) return badRecord(index, "id occurs twice");
  }
  // An empty array passes with zero records. lat and lon are checked only as text, not as
  // decimals.
  return table.size();
}

}  // namespace corvane::location

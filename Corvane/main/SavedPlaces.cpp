#include "Corvane/main/SavedPlaces.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/AppGroupKeys.h"

namespace corvane::app {

namespace {

// The separator before a row in the array, which each kept row begins with.
constexpr std::string_view kSeparator = ",\n";

// A row as a pretty-printed array holds it after another: the separator, then the row one level
// deeper than on its own. Strings in JSON text hold no raw line break, so every line break is
// one of the layout's.
foundation::Result<std::string> renderRow(const json::Value& row) {
  auto text = row.renderPretty();
  if (!text.ok()) return text;
  std::string nested = std::string(kSeparator) + "  ";
  nested.reserve(text->size() + text->size() / 16);
  for (const char c : *text) {
    nested += c;
    if (c == '\n') nested += "  ";
  }
  return nested;
}

}  // namespace

DatabaseUtility& SavedPlaces::db() {
  if (!db_) db_.emplace();
  return *db_;
}

foundation::Result<json::Value> SavedPlaces::read() {
  auto rows = db().readAllCities();
  if (!rows.ok()) return rows.error();
  return json::Value::array(*rows);
}

foundation::Status SavedPlaces::renderAll() {
  rows_.clear();
  auto rows = db().readAllCities();
  if (!rows.ok()) return rows.error();
  for (const json::Value& row : *rows) {
    auto text = renderRow(row);
    if (!text.ok()) return text.error();
    keepRow(row["weatherId"].asInt64(), std::move(text).value());
  }
  return foundation::ok();
}

std::vector<SavedPlaces::Row>::iterator SavedPlaces::rowAt(std::int64_t id) {
  return std::lower_bound(rows_.begin(), rows_.end(), id,
                          [](const Row& row, std::int64_t wanted) { return row.id < wanted; });
}

void SavedPlaces::keepRow(std::int64_t id, std::string text) {
  // A new city has the highest id so far: it goes at the end, without moving the others.
  auto at = !rows_.empty() && rows_.back().id < id ? rows_.end() : rowAt(id);
  if (at != rows_.end() && at->id == id) {
    at->text = std::move(text);
  } else {
    rows_.insert(at, Row{id, std::move(text)});
  }
}

foundation::Status SavedPlaces::renderChanged(const std::vector<std::int64_t>& ids) {
  for (const std::int64_t id : std::set<std::int64_t>(ids.begin(), ids.end())) {
    auto row = db().readCity(id);
    if (!row.ok()) return row.error();
    if (!*row) {
      if (auto at = rowAt(id); at != rows_.end() && at->id == id) rows_.erase(at);
      continue;
    }
    auto text = renderRow(**row);
    if (!text.ok()) return text.error();
    keepRow(id, std::move(text).value());
  }
  return foundation::ok();
}

foundation::Result<std::vector<std::string_view>> SavedPlaces::pieces() {
  // The mark moves first: a change made while the rows are read is logged after it.
  const auto changed = db().changedSince(mark_);
  foundation::Status status = foundation::makeError(foundation::ErrorKind::NotFound, "");
  if (rendered_ && changed) status = renderChanged(*changed);
  // The whole read is also what leaves out, with its console line, a row that does not read.
  if (!status.ok()) status = renderAll();
  rendered_ = status.ok();
  if (!status.ok()) return status.error();
  if (rows_.empty()) return std::vector<std::string_view>{"[]"};
  std::vector<std::string_view> out;
  out.reserve(rows_.size() + 2);
  out.emplace_back("[\n");
  for (const Row& row : rows_) out.emplace_back(row.text);
  out[1].remove_prefix(kSeparator.size());
  out.emplace_back("\n]");
  return out;
}

foundation::Result<std::string> SavedPlaces::text() {
  auto parts = pieces();
  if (!parts.ok()) return parts.error();
  std::size_t size = 0;
  for (const auto part : *parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (const auto part : *parts) out += part;
  return out;
}

void SavedPlaces::writeToAppGroup() {
  auto places = pieces();
  if (places.ok()) {
    PublicFunction::saveAppGroupJSONPieces(shared::AppGroupKeys::locationData, *places);
  } else if (places.error().kind == foundation::ErrorKind::InvalidInput) {
    // The list cannot be JSON: the key goes rather than keep a list that is not the table's.
    PublicFunction::saveAppGroupJSONText(shared::AppGroupKeys::locationData, std::nullopt);
  }
}

}  // namespace corvane::app

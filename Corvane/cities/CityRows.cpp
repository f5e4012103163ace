#include "Corvane/cities/CityRows.h"

#include <algorithm>
#include <set>
#include <utility>

namespace corvane::app {

namespace {

const json::Value& emptyRow() {
  static const json::Value empty = json::Value::object();
  return empty;
}

}  // namespace

DatabaseUtility& CityRows::db() {
  if (!db_) db_.emplace();
  return *db_;
}

void CityRows::reload() {
  // The mark first: a change made after it is told by the next changes().
  (void)db().changedSince(mark_);
  count_ = static_cast<int>(db().cityCount());
  highestId_ = db().highestCityId();
  pages_.clear();
}

bool CityRows::readPage(int page) {
  auto rows = db().readCities(static_cast<std::int64_t>(page) * kPageRows, kPageRows);
  if (!rows.ok()) return false;
  pages_[page] = std::move(rows).value();
  return true;
}

const json::Value& CityRows::at(int index) {
  if (index < 0 || index >= count_) return emptyRow();
  const int page = index / kPageRows;
  if (pages_.find(page) == pages_.end() && !readPage(page)) return emptyRow();
  const auto& rows = pages_[page];
  const auto offset = static_cast<std::size_t>(index % kPageRows);
  return offset < rows.size() ? rows[offset] : emptyRow();
}

std::optional<int> CityRows::indexOf(std::int64_t weatherId) const {
  for (const auto& [page, rows] : pages_) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]["weatherId"].asInt64() == weatherId) {
        return page * kPageRows + static_cast<int>(i);
      }
    }
  }
  return std::nullopt;
}

json::Value* CityRows::find(std::int64_t weatherId) {
  const auto index = indexOf(weatherId);
  if (!index) return nullptr;
  return &pages_[*index / kPageRows][static_cast<std::size_t>(*index % kPageRows)];
}

void CityRows::remove(int index) {
  if (index < 0 || index >= count_) return;
  const std::int64_t id = at(index)["weatherId"].asInt64();
  if (id != 0) removed_.insert(id);
  // The table gives the highest id out again: the next city added may have this one.
  if (id == highestId_) highestId_ = db().highestCityId();
  --count_;
  // The pages from the row's on hold other positions now; the ones before it stay as read.
  pages_.erase(pages_.lower_bound(index / kPageRows), pages_.end());
}

CityRows::Changes CityRows::changes() {
  const auto ids = db().changedSince(mark_);
  const std::set<std::int64_t> removed = std::exchange(removed_, {});
  auto readAnew = [this] {
    reload();
    return Changes{true, 0, {}};
  };
  if (!ids) return readAnew();
  // Where each kept row stands, found once: the log may name every row the list has shown.
  std::map<std::int64_t, int> kept;
  for (const auto& [page, rows] : pages_) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      kept.emplace(rows[i]["weatherId"].asInt64(), page * kPageRows + static_cast<int>(i));
    }
  }
  Changes out;
  std::set<int> stale;  // pages to read again when next asked for
  for (const std::int64_t id : std::set<std::int64_t>(ids->begin(), ids->end())) {
    if (id > highestId_) {
      // Added: ids rise in the order rows are added (one given out again included).
      highestId_ = id;
      ++out.added;
    } else if (removed.count(id) == 0) {
      if (const auto at = kept.find(id); at != kept.end()) {
        stale.insert(at->second / kPageRows);
        out.changedAt.push_back(at->second);
      }
    }
  }
  // The last page read may end short of the rows added after it.
  if (out.added > 0) stale.insert(std::max(count_ - 1, 0) / kPageRows);
  count_ += out.added;
  for (const int page : stale) pages_.erase(page);
  // A row gone that the list did not remove moved the positions after it.
  if (db().cityCount() != count_) return readAnew();
  return out;
}

}  // namespace corvane::app

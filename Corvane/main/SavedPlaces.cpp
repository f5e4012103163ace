#include "Corvane/main/SavedPlaces.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"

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
  // Sized to the byte: thousands of rows are kept, and a string that outgrows its reservation
  // doubles it.
  const auto lines = static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));
  std::string nested;
  nested.reserve(kSeparator.size() + 2 + text->size() + 2 * lines);
  nested += kSeparator;
  nested += "  ";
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

foundation::Status SavedPlaces::appendRendered(std::vector<Row>& rows, const json::Value& row) {
  auto text = renderRow(row);
  if (!text.ok()) return text.error();
  rows.push_back(Row{row["weatherId"].asInt64(),
                     std::make_shared<const std::string>(std::move(text).value())});
  return foundation::ok();
}

void SavedPlaces::sortById(std::vector<Row>& rows) {
  const auto byId = [](const Row& a, const Row& b) { return a.id < b.id; };
  if (!std::is_sorted(rows.begin(), rows.end(), byId)) std::sort(rows.begin(), rows.end(), byId);
}

foundation::Result<std::vector<SavedPlaces::Row>> SavedPlaces::renderRows(
    const std::vector<json::Value>& rows) {
  std::vector<Row> out;
  out.reserve(rows.size());
  for (const json::Value& row : rows) {
    if (auto kept = appendRendered(out, row); !kept.ok()) return kept.error();
  }
  sortById(out);
  return out;
}

foundation::Result<std::vector<SavedPlaces::Row>> SavedPlaces::renderRowsAt(
    const std::filesystem::path& database) {
  std::vector<Row> out;
  // Each row rendered as it is read: thousands of rows held as values would cost several times
  // their text.
  auto read = DatabaseUtility::forEachCityAt(
      database, [&out](json::Value row) { return appendRendered(out, row); });
  if (!read.ok()) return read.error();
  sortById(out);
  return out;
}

foundation::Status SavedPlaces::renderAll() {
  rows_.clear();
  auto rows = db().readAllCities();
  if (!rows.ok()) return rows.error();
  auto rendered = renderRows(*rows);
  if (!rendered.ok()) return rendered.error();
  rows_ = std::move(rendered).value();
  return foundation::ok();
}

std::vector<SavedPlaces::Row>::iterator SavedPlaces::rowAt(std::int64_t id) {
  return std::lower_bound(rows_.begin(), rows_.end(), id,
                          [](const Row& row, std::int64_t wanted) { return row.id < wanted; });
}

void SavedPlaces::keepRow(std::int64_t id, std::string text) {
  // A new city has the highest id so far: it goes at the end, without moving the others.
  auto at = !rows_.empty() && rows_.back().id < id ? rows_.end() : rowAt(id);
  auto shared = std::make_shared<const std::string>(std::move(text));
  if (at != rows_.end() && at->id == id) {
    at->text = std::move(shared);
  } else {
    rows_.insert(at, Row{id, std::move(shared)});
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
  return joined(rows_);
}

std::vector<std::string_view> SavedPlaces::joined(const std::vector<Row>& rows) {
  if (rows.empty()) return {"[]"};
  std::vector<std::string_view> out;
  out.reserve(rows.size() + 2);
  out.emplace_back("[\n");
  for (const Row& row : rows) out.emplace_back(*row.text);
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

void SavedPlaces::writeToAppGroup(std::function<void()> written) {
  if (pending_->inFlight) {
    // After the worker's write, from the rows it brings back.
    pending_->writeAgain = true;
    pending_->afterwards.push_back(std::move(written));
    return;
  }
  if (rendered_) {
    // The rows changed since the last write, rendered here: their cost is the change's.
    const auto changed = db().changedSince(mark_);
    rendered_ = changed && renderChanged(*changed).ok();
  }
  if (!rendered_) {
    // The whole read also leaves out, with its console line, a row that does not read, and
    // tells a row that does not render.
    pending_->written.push_back(std::move(written));
    writeAllOnWorker();
    return;
  }
  writeKeptOnWorker(std::move(written));
}

foundation::SerialQueue& SavedPlaces::worker() {
  if (!worker_) worker_ = std::make_unique<foundation::SerialQueue>();
  return *worker_;
}

void SavedPlaces::writeKeptOnWorker(std::function<void()> written) {
  auto suite = shared::AppGroupReader::suite();
  // Shared: the queue's work must be copyable, the token is not.
  auto inFlight =
      std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
  std::weak_ptr<Pending> weak = pending_;
  worker().post([rows = rows_, suite, weak, written = std::move(written), inFlight]() mutable {
    if (suite) {
      suite->setPieces(shared::AppGroupKeys::locationData.name(), joined(rows));
      suite->synchronize();
    }
    foundation::MainLoop::main().async([weak, written = std::move(written)] {
      if (weak.lock() && written) written();
    });
    inFlight->end();
  });
}

void SavedPlaces::writeAllOnWorker() {
  // The table made (and a damaged file moved aside) here, before the worker opens the file;
  // the mark taken before the worker reads, so a change made meanwhile is read again later.
  DatabaseUtility::ChangeMark mark;
  (void)db().changedSince(mark);
  const auto container = DatabaseUtility::appGroupContainer();
  auto suite = shared::AppGroupReader::suite();
  pending_->inFlight = true;
  auto inFlight =
      std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
  std::weak_ptr<Pending> weak = pending_;
  worker().post([this, weak, mark, container, suite, inFlight] {
    foundation::Result<std::vector<Row>> rows =
        foundation::makeError(foundation::ErrorKind::Unavailable, "no app-group container");
    if (container) rows = renderRowsAt(*container / DatabaseUtility::kFileName);
    if (suite) {
      const std::string key(shared::AppGroupKeys::locationData.name());
      if (rows.ok()) {
        suite->setPieces(key, joined(*rows));
        suite->synchronize();
      } else if (rows.error().kind == foundation::ErrorKind::InvalidInput) {
        suite->remove(key);
        suite->synchronize();
      }
    }
    // `this` is alive while its Pending is: both go together, on the main thread.
    foundation::MainLoop::main().async([this, weak, rows = std::move(rows), mark]() mutable {
      if (weak.lock()) takeWorkerRows(std::move(rows), mark);
    });
    inFlight->end();
  });
}

void SavedPlaces::takeWorkerRows(foundation::Result<std::vector<Row>> rows,
                                 DatabaseUtility::ChangeMark mark) {
  // Rows rendered here meanwhile (text()) are newer than the worker's.
  if (!rendered_ && rows.ok()) {
    rows_ = std::move(rows).value();
    mark_ = mark;
    rendered_ = true;
  }
  pending_->inFlight = false;
  const auto written = std::exchange(pending_->written, {});
  for (const auto& done : written) {
    if (done) done();
  }
  if (!std::exchange(pending_->writeAgain, false)) return;
  auto afterwards = std::exchange(pending_->afterwards, {});
  writeToAppGroup([afterwards = std::move(afterwards)] {
    for (const auto& done : afterwards) {
      if (done) done();
    }
  });
}

}  // namespace corvane::app

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "platform/base/Result.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/json/Value.h"

namespace corvane::app {

// The main screen's way into the saved-cities table: one DatabaseUtility, made on first use
// (making one runs the table's create statement) and shared by the screen and its
// collaborators, and the saved places as the widgets, the place picker and the watch read
// them. Owned by the main screen through a shared_ptr. Main thread.
//
// The saved-places text is kept between writes, one rendered row per city: a write reads and
// renders again only the rows the process changed since the last one (the database's change
// log), so adding a city costs that city, not the list. When the log cannot tell (the file
// was opened anew, another connection wrote, a read failed), the whole table is read.
//
// So that the main thread's work never grows with the number of saved cities, a write renders
// the changed rows on the main thread and hands the list to a worker thread of its own, which
// joins it and saves it in the app group; a write that has no rows to start from (the first of
// a process, or one after the log could not tell) reads and renders the whole table there too.
class SavedPlaces {
 public:
  DatabaseUtility& db();

  // Every saved city as a JSON array of column-keyed rows; an error when the table cannot be
  // read (a failed read is not an empty list).
  foundation::Result<json::Value> read();

  // The saved places as pretty-printed JSON text, the same text read() would render. An error
  // of kind Storage when the table cannot be read, InvalidInput when a row does not render (a
  // number that is not finite).
  foundation::Result<std::string> text();

  // Writes the saved places to the app group (AppGroupKeys::locationData) on the worker, then
  // runs `written` on a later turn of the main loop; writes are saved, and their `written` run,
  // in the order they were asked for. A failed read writes nothing: it must not replace the
  // list the widgets and the place picker rely on. The list is the table as it was when the
  // write was asked for, except for a whole read on the worker, which may also hold changes made
  // meanwhile (a write asked for while one runs follows it, from the rows it brings back). The
  // main loop counts each write as outside work until its answer is queued.
  void writeToAppGroup(std::function<void()> written = {});

 private:
  // text() in pieces, one a row, pointing into rows_ (valid until the next call).
  foundation::Result<std::vector<std::string_view>> pieces();
  foundation::Status renderAll();
  foundation::Status renderChanged(const std::vector<std::int64_t>& ids);
  // Keeps `text` as the row of `id`, in id order.
  void keepRow(std::int64_t id, std::string text);

  // A row as rows_ keeps it: its id, and its text inside the array after another row (with the
  // separator). The text is shared, so that the worker's copy of the list costs no copy of it.
  struct Row {
    std::int64_t id;
    std::shared_ptr<const std::string> text;
  };
  // The first row whose id is not below `id`.
  std::vector<Row>::iterator rowAt(std::int64_t id);
  // Every row of `rows` rendered, in id order; any thread.
  static foundation::Result<std::vector<Row>> renderRows(const std::vector<json::Value>& rows);
  // Every row of the file `database` rendered, in id order, one read at a time; any thread.
  static foundation::Result<std::vector<Row>> renderRowsAt(const std::filesystem::path& database);
  static foundation::Status appendRendered(std::vector<Row>& rows, const json::Value& row);
  static void sortById(std::vector<Row>& rows);
  // The text of `rows` in pieces, pointing into them.
  static std::vector<std::string_view> joined(const std::vector<Row>& rows);

  // The whole table read, rendered and written on the worker.
  void writeAllOnWorker();
  // The kept rows written on the worker, then `written` run.
  void writeKeptOnWorker(std::function<void()> written);
  // The worker, and the main loop's count of the work in flight on it.
  foundation::SerialQueue& worker();
  // The worker's rows, back on the main thread; `mark` is where the change log stood before
  // the worker read the table.
  void takeWorkerRows(foundation::Result<std::vector<Row>> rows, DatabaseUtility::ChangeMark mark);

  std::optional<DatabaseUtility> db_;
  DatabaseUtility::ChangeMark mark_;
  // In id order, which is the list's order. A vector rather than a map: every write walks all
  // the rows, and a walk through thousands of tree nodes is one cache miss after another.
  std::vector<Row> rows_;
  bool rendered_ = false;  // rows_ holds the whole table as of mark_
  // While the worker writes: the callers waiting for it, and whether a write was asked for
  // meanwhile. Shared with the worker's answer, which does nothing once this object is gone.
  struct Pending {
    bool inFlight = false;
    bool writeAgain = false;
    std::vector<std::function<void()>> written;     // of the worker's write
    std::vector<std::function<void()>> afterwards;  // of the writes asked for meanwhile
  };
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
  std::unique_ptr<foundation::SerialQueue> worker_;  // made on first use
};

}  // namespace corvane::app

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "platform/base/Result.h"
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

  // Writes the saved places to the app group (AppGroupKeys::locationData). A failed read writes
  // nothing: it must not replace the list the widgets and the place picker rely on.
  void writeToAppGroup();

 private:
  // text() in pieces, one a row, pointing into rows_ (valid until the next call).
  foundation::Result<std::vector<std::string_view>> pieces();
  foundation::Status renderAll();
  foundation::Status renderChanged(const std::vector<std::int64_t>& ids);
  // Keeps `text` as the row of `id`, in id order.
  void keepRow(std::int64_t id, std::string text);

  // A row as rows_ keeps it: its id, and its text inside the array after another row (with the
  // separator).
  struct Row {
    std::int64_t id;
    std::string text;
  };
  // The first row whose id is not below `id`.
  std::vector<Row>::iterator rowAt(std::int64_t id);

  std::optional<DatabaseUtility> db_;
  DatabaseUtility::ChangeMark mark_;
  // In id order, which is the list's order. A vector rather than a map: every write walks all
  // the rows, and a walk through thousands of tree nodes is one cache miss after another.
  std::vector<Row> rows_;
  bool rendered_ = false;  // rows_ holds the whole table as of mark_
};

}  // namespace corvane::app

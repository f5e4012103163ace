#pragma once

#include <optional>

#include "Corvane/foundation/DatabaseUtility.h"
#include "platform/foundation/Result.h"
#include "platform/json/Value.h"

namespace corvane::app {

// The main screen's way into the saved-cities table: one DatabaseUtility, made on first use
// (making one runs the table's create statement) and shared by the screen and its
// collaborators, and the saved places as the widgets, the place picker and the watch read
// them. Owned by the main screen through a shared_ptr. Main thread.
class SavedPlaces {
 public:
  DatabaseUtility& db();

  // Every saved city as a JSON array of column-keyed rows; an error when the table cannot be
  // read (a failed read is not an empty list).
  foundation::Result<json::Value> read();

  // Writes the saved places to the app group (AppGroupKeys::locationData). A failed read writes
  // nothing: it must not replace the list the widgets and the place picker rely on.
  void writeToAppGroup();

 private:
  std::optional<DatabaseUtility> db_;
};

}  // namespace corvane::app

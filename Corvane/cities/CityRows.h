#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "platform/json/Value.h"

namespace corvane::app {

// The saved-cities table as the city list shows it: the number of rows and the rows at their
// positions (ascending id), read a page at a time as they are asked for, so that what the list
// costs follows what it shows, not how many cities are saved. Rows read stay until reload().
//
// Between two looks, changes() tells what happened to the table meanwhile (the database's
// change log): rows added at the end (a new city has the highest id) and kept rows changed in
// place (read again when next asked for), or, when the positions can no longer be trusted (a
// row gone that the list did not remove itself, a count that does not add up, a log that cannot
// tell), that the rows were read anew. It reads no row itself.
//
// A value type owned by the list. Main thread.
class CityRows {
 public:
  static constexpr int kPageRows = 32;

  // Reads the count and forgets every row read.
  void reload();
  int count() const { return count_; }
  // The row at `index`; an empty object when there is none or it cannot be read.
  const json::Value& at(int index);
  // The position of the row `weatherId` among the rows read so far.
  std::optional<int> indexOf(std::int64_t weatherId) const;
  // The row `weatherId` as kept, to follow a change the caller wrote; nullptr when not read.
  json::Value* find(std::int64_t weatherId);
  // Forgets the row at `index`, once deleted from the table; the rows after it move up.
  void remove(int index);

  struct Changes {
    bool reloaded = false;       // read anew: every position may have changed
    int added = 0;               // rows added at the end, now the last `added` positions
    std::vector<int> changedAt;  // positions of kept rows read again
  };
  // What changed in the table since the last reload() or changes().
  Changes changes();

 private:
  DatabaseUtility& db();
  // Reads the page that holds `index`; false when it cannot be read.
  bool readPage(int page);

  std::optional<DatabaseUtility> db_;
  DatabaseUtility::ChangeMark mark_;
  int count_ = 0;
  std::int64_t highestId_ = 0;
  std::map<int, std::vector<json::Value>> pages_;  // by page number, kPageRows rows each
  std::set<std::int64_t> removed_;                 // ids remove() took out since changes()
};

}  // namespace corvane::app

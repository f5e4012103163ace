#include "Corvane/main/SavedPlaces.h"

#include "Corvane/foundation/PublicFunction.h"

namespace corvane::app {

DatabaseUtility& SavedPlaces::db() {
  if (!db_) db_.emplace();
  return *db_;
}

foundation::Result<json::Value> SavedPlaces::read() {
  auto rows = db().readAllCities();
  if (!rows.ok()) return rows.error();
  return json::Value::array(*rows);
}

void SavedPlaces::writeToAppGroup() {
  auto places = read();
  if (!places.ok()) return;
  PublicFunction::saveAppGroupJSON("Key_LocationData", *places);
}

}  // namespace corvane::app

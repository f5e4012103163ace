#include "Corvane/main/SavedPlaces.h"

#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/AppGroupKeys.h"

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
  PublicFunction::saveAppGroupJSON(shared::AppGroupKeys::locationData, *places);
}

}  // namespace corvane::app

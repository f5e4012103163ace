/*
 * Hands the key to the shared app-group reader and returns its value unchanged.
 */
#include "CorvaneHomeWidgetIntentHandler/PublicFunction.h"

#include "CorvaneShared/AppGroupReader.h"

namespace corvane::intents {

json::Value PublicFunction::loadAppGroupJSON(shared::AppGroupJsonKey key) {
  return shared::AppGroupReader::loadJSON(key);
}

}  // namespace corvane::intents

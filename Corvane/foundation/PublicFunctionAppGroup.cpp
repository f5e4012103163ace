#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/AppGroupReader.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/Value.h"

namespace corvane::app {

void PublicFunction::saveAppGroupJSON(shared::AppGroupJsonKey key, const json::Value& value) {
  // Render first: a value that cannot be JSON (a number that is not finite) must not leave
  // "null" or half a document where the extensions look.
  const auto text = value.renderPretty();
  const auto suite = shared::AppGroupReader::suite();
  if (!suite) return;
  if (text.ok()) {
    suite->set(key.name(), *text);
  } else {
    suite->remove(key.name());
  }
  suite->synchronize();
}

}  // namespace corvane::app

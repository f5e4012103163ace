#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/AppGroupReader.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/Value.h"

namespace corvane::app {

void PublicFunction::saveAppGroupJSON(shared::AppGroupJsonKey key, const json::Value& value) {
  // Render first: a value that cannot be JSON (a number that is not finite) must not leave
  // "null" or half a document where the extensions look.
  auto text = value.renderPretty();
  saveAppGroupJSONText(
      key, text.ok() ? std::optional<std::string>(std::move(text).value()) : std::nullopt);
}

void PublicFunction::saveAppGroupJSONText(shared::AppGroupJsonKey key,
                                          std::optional<std::string> text) {
  const auto suite = shared::AppGroupReader::suite();
  if (!suite) return;
  if (text) {
    suite->set(key.name(), std::move(*text));
  } else {
    suite->remove(key.name());
  }
  suite->synchronize();
}

}  // namespace corvane::app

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

namespace {

// Writes through `write` and saves at once: the extensions read the key when the app next asks
// them to reload, which may be before the loop's next turn.
template <class Write>
void saveToAppGroup(Write write) {
  const auto suite = shared::AppGroupReader::suite();
  if (!suite) return;
  write(*suite);
  suite->synchronize();
}

}  // namespace

void PublicFunction::saveAppGroupJSONText(shared::AppGroupJsonKey key,
                                          std::optional<std::string> text) {
  saveToAppGroup([&](foundation::UserDefaults& suite) {
    if (text) {
      suite.set(key.name(), std::move(*text));
    } else {
      suite.remove(key.name());
    }
  });
}

void PublicFunction::saveAppGroupJSONPieces(shared::AppGroupJsonKey key,
                                            const std::vector<std::string_view>& pieces) {
  saveToAppGroup([&](foundation::UserDefaults& suite) { suite.setPieces(key.name(), pieces); });
}

}  // namespace corvane::app

#include "CorvaneShared/AppGroupReader.h"

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::shared {

std::shared_ptr<foundation::UserDefaults> AppGroupReader::suite() {
  return foundation::UserDefaults::suite(ServiceSettings::current().appGroup);
}

namespace {

std::optional<std::string> storedText(std::string_view key) {
  const auto defaults = AppGroupReader::suite();
  if (!defaults) return std::nullopt;
  return defaults->string(key);
}

}  // namespace

std::optional<std::string> AppGroupReader::string(AppGroupTextKey key) {
  return storedText(key.name());
}

json::Value AppGroupReader::loadJSON(AppGroupJsonKey key) {
  // What the app stores here are service answers (at most 8 MB) and its own small lists; the
  // depth is what keeps their readers' stacks safe.
  constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;
  constexpr foundation::JsonLimits kLimits{
      .maxBytes = kMaxBytes, .maxTextBytes = kMaxBytes, .maxDepth = 64, .maxListItems = kMaxBytes};
  const auto text = storedText(key.name());
  if (!text) return json::Value();
  if (auto bounded = kLimits.check(*text); !bounded) {
    foundation::Console::print("app group: " + std::string(key.name()) + " refused (" +
                               bounded.error().message + ")");
    return json::Value();
  }
  return json::parse(*text);
}

}  // namespace corvane::shared

#include "CorvaneShared/AppGroupReader.h"

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::shared {

std::shared_ptr<foundation::UserDefaults> AppGroupReader::suite() {
  return foundation::UserDefaults::suite(ServiceSettings::current().appGroup);
}

std::optional<std::string> AppGroupReader::string(std::string_view key) {
  const auto defaults = suite();
  if (!defaults) return std::nullopt;
  return defaults->string(key);
}

json::Value AppGroupReader::loadJSON(std::string_view key) {
  const auto text = string(key);
  if (!text) return json::Value();
  return json::parse(*text);
}

}  // namespace corvane::shared

#include "platform/system/SystemFiles.h"

#include <string>

#include "platform/foundation/DeviceDirectory.h"

namespace corvane::system {

using foundation::DeviceDirectory;

std::optional<json::Value> readSystemFile(std::string_view name) {
  auto text = DeviceDirectory::readFile(DeviceDirectory::systemDir() / std::string(name));
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value.isObject()) return std::nullopt;
  return value;
}

foundation::Status writeSystemFile(std::string_view name, const json::Value& value) {
  auto text = value.render({/*indent=*/2, /*sortedKeys=*/true, /*lenient=*/true});
  if (!text) return text.error();
  return DeviceDirectory::writeFileAtomically(DeviceDirectory::systemDir() / std::string(name),
                                              *text + "\n");
}

}  // namespace corvane::system

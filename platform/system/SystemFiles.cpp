#include "platform/system/SystemFiles.h"

#include <string>

#include "platform/foundation/DeviceDirectory.h"

namespace corvane::system {

using foundation::DeviceDirectory;

std::optional<nlohmann::json> readSystemFile(std::string_view name) {
  auto text = DeviceDirectory::readFile(DeviceDirectory::systemDir() / std::string(name));
  if (!text) return std::nullopt;
  auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

foundation::Status writeSystemFile(std::string_view name, const nlohmann::json& value) {
  return DeviceDirectory::writeFileAtomically(DeviceDirectory::systemDir() / std::string(name),
                                              value.dump(2) + "\n");
}

}  // namespace corvane::system

#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/foundation/Result.h"

namespace corvane::system {

// The small JSON files the system services keep under DeviceDirectory::systemDir(). A user or
// a test may edit them; a missing or unreadable file, or one that is not a JSON object, reads
// as nullopt and the caller uses its defaults.
std::optional<nlohmann::json> readSystemFile(std::string_view name);
// Replaces the file atomically (0600 in a 0700 directory).
foundation::Status writeSystemFile(std::string_view name, const nlohmann::json& value);

}  // namespace corvane::system

#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/json/Value.h"

namespace corvane::system {

// The small JSON files the system services keep under DeviceDirectory::systemDir(). A user or
// a test may edit them; a missing or unreadable file, or one that is not a JSON object, reads
// as nullopt and the caller uses its defaults. The first read of a file in a process removes
// the temporary files killed writers left beside it more than a minute ago.
std::optional<json::Value> readSystemFile(std::string_view name);
// Replaces the file atomically (0600 in a 0700 directory): members in name order, two spaces
// an indent.
foundation::Status writeSystemFile(std::string_view name, const json::Value& value);

}  // namespace corvane::system

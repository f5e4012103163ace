#pragma once

#include <optional>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/json/Value.h"

namespace corvane::system {

// The small JSON files the system services keep under DeviceDirectory::systemDir(). A crash,
// a full disk, a user or another program may leave them in any state, so each is read within
// bounds (JsonLimits; its owner may choose others than the defaults). A missing file reads as
// nullopt and the caller uses its defaults. A file that is past its bounds, not JSON or not a
// JSON object also reads as nullopt; besides, one console line names the file and the
// reason, and the file is moved aside ("<name>.corrupt-<seconds>"), so that the next start
// is clean and the next write does not destroy what someone may want to look at. The first
// read of a file in a process removes the temporary files killed writers left beside it more
// than a minute ago. Any thread.
std::optional<json::Value> readSystemFile(std::string_view name,
                                          const foundation::JsonLimits& limits = {});
// Replaces the file atomically (0600 in a 0700 directory): members in name order, two spaces
// an indent.
foundation::Status writeSystemFile(std::string_view name, const json::Value& value);

}  // namespace corvane::system

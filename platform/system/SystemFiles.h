#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/json/Value.h"

namespace corvane::system {

// The small JSON files the system services keep under DeviceDirectory::systemDir(). A crash,
// a full disk, a user or another program may leave them in any state, so each is read within
// bounds (JsonLimits; its owner may choose others than the defaults). A missing file reads as
// nullopt and the caller uses its defaults. A file that is no regular file (a FIFO, a link to
// a device: the read never waits), past its bounds, not JSON or not a JSON object also reads
// as nullopt; besides, one console line names the file and the reason, and the file is moved
// aside ("<name>.corrupt-<seconds>"), so that the next start is clean and the next write does
// not destroy what someone may want to look at (foundation::BoundedFile::readJsonObject). The
// first read of a file in a process removes the temporary files killed writers left beside it
// more than a minute ago. Any thread.
//
// `shape`, when given, judges a JSON object read within bounds: "" when it has the shape its
// owner writes, else the reason it is refused (it is then moved aside in the same way).
using ShapeCheck = std::function<std::string(const json::Value& value)>;
std::optional<json::Value> readSystemFile(std::string_view name,
                                          const foundation::JsonLimits& limits = {},
                                          const ShapeCheck& shape = {});
// Replaces the file atomically (0600 in a 0700 directory): members in name order, two spaces
// an indent. What its reader (readSystemFile with `limits` and `shape`) would refuse is not
// written: the file stays as it was, and the error (Refused) says why in one line.
foundation::Status writeSystemFile(std::string_view name, const json::Value& value,
                                   const foundation::JsonLimits& limits = {},
                                   const ShapeCheck& shape = {});
// Why the text `text` of System/`name` would be refused by its reader (readSystemFile with
// `limits` and `shape`), as the Refused error a writer returns instead of writing it; ok when
// it would be read.
foundation::Status checkSystemFile(std::string_view name, std::string_view text,
                                   const foundation::JsonLimits& limits = {},
                                   const ShapeCheck& shape = {});

// Reads, changes and replaces the file as one step among processes: under an exclusive lock
// on the System/ folder (foundation::FolderLock) that every update takes, so that processes
// changing the file at once each see the others' changes and none is lost, as with the
// app-group defaults. `change` gets what readSystemFile gives for the file (nullopt: missing
// or refused) and returns its new text, or nullopt to leave it as it is; it is not called
// when the lock cannot be had (the error says why). The text replaces the file atomically,
// unless the file's reader (`limits`, `shape`) would refuse it: then the file stays as it was
// and the error (Refused, checkSystemFile) says why. The lock is waited for a bounded time
// (foundation::FolderLock::kWait): when another process holds it longer, the update is not
// made (Unavailable; the caller goes on without it and may try again later), and until an
// update gets the lock again the next ones do not wait for it.
// Main thread or any other, but not inside another update.
foundation::Status updateSystemFile(
    std::string_view name, const foundation::JsonLimits& limits, const ShapeCheck& shape,
    const std::function<std::optional<std::string>(std::optional<json::Value> file)>& change);

}  // namespace corvane::system

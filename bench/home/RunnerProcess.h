#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "platform/extensions/ExtensionProcess.h"

namespace corvane::bench {

// A new temporary device directory, made the process's own, with the console quiet.
std::filesystem::path freshDeviceDirectory();

// The widget extension in a runner of its own, as corvane-home starts it (the extension is
// looked for where corvane-home looks: $CORVANE_EXTENSIONS_DIR, else Extensions/ next to this
// program); nullptr when none is built. The runner starts with the first request.
std::shared_ptr<extensions::ExtensionProcess> startWidgetExtension();

// The peak resident set of `pid` in kB, from /proc; 0 when it cannot be read.
long peakResidentKilobytes(pid_t pid);

}  // namespace corvane::bench

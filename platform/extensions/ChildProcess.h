#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::extensions {

// Starts `command` (the program's path first) as a child process with the environment of this
// one and no signal blocked, whatever the calling thread blocks (a host keeps SIGINT and
// SIGTERM for one waiting thread; its children must not inherit that). `actions` arranges the
// child's descriptors (nullptr: none). Unavailable, naming the program, when it cannot start.
foundation::Result<pid_t> spawnChild(const std::vector<std::string>& command,
                                     const posix_spawn_file_actions_t* actions = nullptr);

}  // namespace corvane::extensions

/*
 * Starts a program by its path with posix_spawn, giving the child an empty signal mask, and hands
 * back the child's pid or an error.
 */
#include "platform/extensions/ChildProcess.h"

#include <signal.h>

#include <cstring>

extern char** environ;

namespace corvane::extensions {

foundation::Result<pid_t> spawnChild(const std::vector<std::string>& command,
                                     const posix_spawn_file_actions_t* actions) {
  if (command.empty()) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput, "no program to start");
  }
  // A copy is made because argv needs writable char pointers, and argv must end with nullptr.
  std::vector<std::string> arguments = command;
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // argv[0] is used as the path as given, with no PATH search; posix_spawn returns an error number
  // rather than setting errno, hence strerror(spawned).
  const int spawned = ::posix_spawn(&pid, argv[0], actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    return foundation::makeError(foundation::ErrorKind::Unavailable,
                                 "cannot start " + command.front() + ": " + std::strerror(spawned));
  }
  return pid;
}

}  // namespace corvane::extensions

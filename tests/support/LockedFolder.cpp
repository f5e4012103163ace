/*
 * Forks a child that takes an exclusive flock on the folder, reports the outcome as one byte
 * through a pipe, then pauses for ever. The parent waits for that byte. release kills and reaps
 * the child, which drops the lock.
 */
#include "tests/support/LockedFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::testing {

LockedFolder::LockedFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int ready[2];
  if (::pipe(ready) != 0) return;
  holder_ = ::fork();
  if (holder_ == 0) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  char held = 0;
  // The read blocks until the child reports, so the lock is held when the constructor returns; a
  // failed fork or lock ends in release.
  if (holder_ < 0 || ::read(ready[0], &held, 1) != 1 || held != 1) release();
  ::close(ready[0]);
  ::close(ready[1]);
}

LockedFolder::~LockedFolder() {
  release();
}

void LockedFolder::release() {
  if (holder_ <= 0) return;
  ::kill(holder_, SIGKILL);
  ::waitpid(holder_, nullptr, 0);
  // Setting -1 makes later calls, such as the destructor's, return at once.
  holder_ = -1;
}

}  // namespace corvane::testing

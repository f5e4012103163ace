#include "platform/foundation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace {

using std::chrono::milliseconds;

// In milliseconds; negative: kWait.
std::atomic<long long> testWait{-1};
std::atomic<unsigned> vainWaits{0};

[[maybe_unused]] const bool kFolderLockResetRegistered = SingletonRegistry::add("FolderLock", [] {
  testWait = -1;
  vainWaits = 0;
});

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) : FolderLock(folder, wait()) {}

FolderLock::FolderLock(const std::filesystem::path& folder, milliseconds wait)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  // flock has no timeout of its own: it is asked without waiting, again and again, a little
  // less often each time, until the wait is over. The holders of our own programs let go within
  // milliseconds, so the first few tries are close together.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  milliseconds pause{1};
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    if (errno != EWOULDBLOCK || now >= deadline) {
      busy_ = errno == EWOULDBLOCK;
      if (busy_ && wait > kNoWait) ++vainWaits;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, milliseconds{50});
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

milliseconds FolderLock::wait() {
  const long long chosen = testWait;
  return chosen < 0 ? kWait : milliseconds{chosen};
}

void FolderLock::setWaitForTesting(std::optional<milliseconds> wait) {
  testWait = wait ? wait->count() : -1;
}

unsigned FolderLock::waitsInVain() {
  return vainWaits;
}

}  // namespace corvane::foundation

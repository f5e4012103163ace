#include "platform/foundation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace {

using std::chrono::milliseconds;

// In milliseconds; negative: kWait.
std::atomic<long long> testWait{-1};
std::atomic<unsigned> vainWaits{0};
std::atomic<unsigned> mainWaits{0};

[[maybe_unused]] const bool kFolderLockResetRegistered = SingletonRegistry::add("FolderLock", [] {
  testWait = -1;
  vainWaits = 0;
  mainWaits = 0;
});

// This process's lock of a folder: one of a few mutexes, picked by the folder's path. Two
// folders may share one, which costs nothing but a short wait: each is held for a save.
std::mutex& processLockOf(const std::filesystem::path& folder) {
  static std::array<std::mutex, 16> locks;
  return locks[std::hash<std::string>{}(folder.lexically_normal().string()) % locks.size()];
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) : FolderLock(folder, wait()) {}

FolderLock::FolderLock(const std::filesystem::path& folder, milliseconds wait,
                       ThisProcess thisProcess)
    : inProcess_(processLockOf(folder), std::defer_lock),
      fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  // flock has no timeout of its own: it is asked without waiting, again and again, a little
  // less often each time, until the wait is over. This process's lock is held only while the
  // folder's is, or asked for: a thread of ours waiting for another process keeps none of ours
  // waiting.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  milliseconds pause{1};
  bool waited = false;
  for (;;) {
    if (thisProcess == ThisProcess::wait) {
      inProcess_.lock();
    } else if (!inProcess_.try_lock()) {
      busy_ = true;
      break;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    inProcess_.unlock();
    if (error == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    if (error != EWOULDBLOCK || now >= deadline) {
      busy_ = error == EWOULDBLOCK;
      if (busy_ && wait > kNoWait) ++vainWaits;
      break;
    }
    if (!std::exchange(waited, true) && MainLoop::main().isMainThread()) ++mainWaits;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, milliseconds{50});
  }
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock; the mutex goes after it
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

unsigned FolderLock::mainThreadWaits() {
  return mainWaits;
}

}  // namespace corvane::foundation

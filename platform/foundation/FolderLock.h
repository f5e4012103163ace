#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>

namespace corvane::foundation {

// An exclusive lock on a folder, held for the object's life, that serializes the threads and
// processes which read, change and replace a file in that folder: the folder's lock of this
// process (a mutex), then an advisory lock (flock) on the folder for the other processes. A
// folder rather than the file: the file is replaced by each write, and a lock on a replaced
// inode guards nothing.
//
// The threads of this process hold it for milliseconds and are waited for. Another process may
// hold it for as long as it likes (a stopped one, a hostile one), and no program of ours may
// stop with it: it is waited for `wait` at most, asked again and again without blocking. Past
// the wait, held() is false and busy() true, and the caller goes on without its change and
// tries again later. held() is also false when the folder cannot be opened (it is not made
// here). Not copyable; one thread.
class FolderLock {
 public:
  // How long another process is waited for unless the caller says otherwise. A writer of ours
  // holds the lock for milliseconds.
  static constexpr std::chrono::milliseconds kWait{5000};
  // Not waiting for another process at all: taken when free, else busy() at once.
  static constexpr std::chrono::milliseconds kNoWait{0};

  // How this process's own holders are waited for: always, or (for a caller that must not
  // block, as one holding a lock a holder may be waiting for) not at all, busy() when one is.
  enum class ThisProcess { wait, tryOnly };

  // Waits at most wait() (kWait unless a test chose less) for another process.
  explicit FolderLock(const std::filesystem::path& folder);
  FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait,
             ThisProcess thisProcess = ThisProcess::wait);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // The folder is there, but another holder kept its lock past the wait.
  bool busy() const { return busy_; }

  // The wait of the one-argument constructor.
  static std::chrono::milliseconds wait();
  // Tests: a shorter wait (nullopt: kWait again). Resetting the singletons restores kWait.
  static void setWaitForTesting(std::optional<std::chrono::milliseconds> wait);
  // How many locks this process has waited for in vain, each a whole wait that was not kNoWait,
  // and how many times the main thread waited for another process at all (tests).
  static unsigned waitsInVain();
  static unsigned mainThreadWaits();

 private:
  std::unique_lock<std::mutex> inProcess_;
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace corvane::foundation

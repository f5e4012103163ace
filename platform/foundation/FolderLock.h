#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace corvane::foundation {

// An exclusive advisory lock (flock) on a folder, held for the object's life, that serializes
// the processes which read, change and replace a file in that folder. A folder rather than the
// file: the file is replaced by each write, and a lock on a replaced inode guards nothing.
//
// The constructor waits for the lock, but not for good: another process may hold it for as long
// as it likes (a stopped one, a hostile one), and no program of ours may stop with it. Past the
// wait, held() is false and busy() true; the caller goes on without its change and tries again
// later. held() is also false when the folder cannot be opened (it is not made here). Not
// copyable; one thread.
class FolderLock {
 public:
  // How long a lock is waited for unless the caller says otherwise. A writer of ours holds it
  // for milliseconds.
  static constexpr std::chrono::milliseconds kWait{5000};
  // Not waiting at all: taken when free, else busy() at once.
  static constexpr std::chrono::milliseconds kNoWait{0};

  // Waits at most wait() (kWait unless a test chose less).
  explicit FolderLock(const std::filesystem::path& folder);
  FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait);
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
  // How many locks this process has waited for in vain, each for a whole wait that was not
  // kNoWait (tests).
  static unsigned waitsInVain();

 private:
  int fd_ = -1;
  bool busy_ = false;
};

}  // namespace corvane::foundation

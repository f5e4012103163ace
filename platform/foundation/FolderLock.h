#pragma once

#include <filesystem>

namespace corvane::foundation {

// An exclusive advisory lock (flock) on a folder, held for the object's life, that serializes
// the processes which read, change and replace a file in that folder. A folder rather than the
// file: the file is replaced by each write, and a lock on a replaced inode guards nothing.
// The constructor waits for the lock; held() is false when the folder cannot be opened (it is
// not made here). Not copyable; one thread.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace corvane::foundation

#pragma once

#include <sys/types.h>

#include <filesystem>

namespace corvane::testing {

// A folder whose lock (flock, as foundation::FolderLock takes it) another process holds until
// release() or the end of the object: a child process that takes it and then waits. The folder
// is made if need be. The constructor returns once the lock is held.
class LockedFolder {
 public:
  explicit LockedFolder(const std::filesystem::path& folder);
  ~LockedFolder();
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  bool held() const { return holder_ > 0; }
  void release();

 private:
  pid_t holder_ = -1;
};

}  // namespace corvane::testing

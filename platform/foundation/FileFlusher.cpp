#include "platform/foundation/FileFlusher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace corvane::foundation {

FileFlusher::FileFlusher() : owner_(::getpid()) {}

FileFlusher& FileFlusher::shared() {
  static FileFlusher* flusher = [] {
    auto* made = new FileFlusher;  // never destroyed: stores flush from their destructors
    std::atexit([] { shared().runWaiting(); });
    return made;
  }();
  return *flusher;
}

void FileFlusher::flush(const std::filesystem::path& file, int fd) {
  if (::getpid() != owner_) {
    ::fsync(fd);
    ::close(fd);
    return;
  }
  std::lock_guard lock(mutex_);
  auto [entry, added] = flushes_.try_emplace(file, fd);
  if (!added) {
    closes_.push_back(entry->second);
    entry->second = fd;
  }
  scheduleLocked();
}

void FileFlusher::close(int fd) {
  if (::getpid() != owner_) {
    ::close(fd);
    return;
  }
  std::lock_guard lock(mutex_);
  closes_.push_back(fd);
  scheduleLocked();
}

void FileFlusher::runWaiting() {
  std::map<std::filesystem::path, int> flushes;
  std::vector<int> closes;
  {
    std::lock_guard lock(mutex_);
    flushes.swap(flushes_);
    closes.swap(closes_);
    scheduled_ = false;
  }
  // One file system for all of them (the device directory): one commit makes them durable.
  bool oneFileSystem = flushes.size() > 1;
  dev_t device = 0;
  for (const auto& [file, fd] : flushes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (device != 0 && st.st_dev != device)) oneFileSystem = false;
    device = st.st_dev;
  }
  if (oneFileSystem) ::syncfs(flushes.begin()->second);
  for (const auto& [file, fd] : flushes) {
    if (!oneFileSystem) ::fsync(fd);
    ::close(fd);
  }
  for (const int fd : closes) ::close(fd);
}

void FileFlusher::scheduleLocked() {
  if (scheduled_) return;
  scheduled_ = true;
  queue_.post([this] {
    std::this_thread::sleep_for(std::chrono::duration<double>(kGatherSeconds));
    runWaiting();
  });
}

}  // namespace corvane::foundation

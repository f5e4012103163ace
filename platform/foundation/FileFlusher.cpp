/*
 * Queues the descriptors of written files and flushes them in batches on the SerialQueue's thread.
 * flush and close append under mutex_, and scheduleLocked posts one task per batch, which sleeps
 * kGatherSeconds and then calls runWaiting. runWaiting swaps the queues out and hands the files to
 * flushNow, which starts all the writebacks, waits for each file's data, then fsyncs each distinct
 * folder once. A forked child skips the queue and does the work at once.
 */
#include "platform/foundation/FileFlusher.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

struct Observer {
  std::mutex mutex;
  FileFlusher::SyncObserver observe;
};

Observer& observer() {
  static Observer* made = new Observer;  // never destroyed: flushes run from atexit
  return *made;
}

// The observer runs under its own mutex, so a test replacing it cannot free one that is still
// being called.
void observe(const fs::path& path, FileFlusher::Sync sync) {
  auto& o = observer();
  std::lock_guard lock(o.mutex);
  if (o.observe) o.observe(path, sync);
}

// Resetting the singletons clears the observer.
[[maybe_unused]] const bool kFileFlusherResetRegistered =
    SingletonRegistry::add("FileFlusher", [] { FileFlusher::setSyncObserverForTesting({}); });

}  // namespace

// The creating process's pid is recorded; flush and close compare against it to tell a forked
// child.
FileFlusher::FileFlusher() : owner_(::getpid()) {}

FileFlusher& FileFlusher::shared() {
  static FileFlusher* flusher = [] {
    auto* made = new FileFlusher;  // never destroyed: stores flush from their destructors
    // The exit handler is registered once, on first use, so whatever still waits at exit is
    // flushed by the exiting thread.
    std::atexit([] { shared().runWaiting(); });
    return made;
  }();
  return *flusher;
}

void FileFlusher::setSyncObserverForTesting(SyncObserver observe) {
  auto& o = observer();
  std::lock_guard lock(o.mutex);
  o.observe = std::move(observe);
}

void FileFlusher::flush(const fs::path& file, int fd) {
  // A forked child has no queue thread, so its file is flushed and closed before this returns.
  if (::getpid() != owner_) {
    flushNow({{file, fd}});
    return;
  }
  std::lock_guard lock(mutex_);
  // A newer version goes where it was handed now: after the files it may name.
  auto older = std::find_if(flushes_.begin(), flushes_.end(),
                            [&file](const auto& waiting) { return waiting.first == file; });
  // The older descriptor is only closed, not flushed; the newest one, appended at the end, stands
  // for the file.
  if (older != flushes_.end()) {
    closes_.push_back(older->second);
    flushes_.erase(older);
  }
  flushes_.emplace_back(file, fd);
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
  // running_ makes a second caller, such as the exit handler, wait for a batch already in flight.
  const std::lock_guard running(running_);
  std::vector<std::pair<fs::path, int>> flushes;
  std::vector<int> closes;
  {
    std::lock_guard lock(mutex_);
    flushes.swap(flushes_);
    closes.swap(closes_);
    // The flag is cleared together with the swap, so anything handed over from now on posts a new
    // batch.
    scheduled_ = false;
  }
  flushNow(flushes);
  for (const int fd : closes) ::close(fd);
}

void FileFlusher::flushNow(const std::vector<std::pair<fs::path, int>>& files) {
  // Every file's writes go out together; waiting for each in turn then costs about one wait.
  for (const auto& [file, fd] : files) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  std::vector<fs::path> folders;
  for (const auto& [file, fd] : files) {
    observe(file, Sync::fileData);
    ::fdatasync(fd);
    ::close(fd);
    // Each folder is kept once: three files in one folder cost a single fsync of it.
    if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end()) {
      folders.push_back(file.parent_path());
    }
  }
  // The files were renamed into place: the folder's entries make that last.
  for (const auto& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped without an error.
    if (fd < 0) continue;
    observe(folder, Sync::folder);
    ::fsync(fd);
    ::close(fd);
  }
}

void FileFlusher::scheduleLocked() {
  // There is one posted task per batch; requests that arrive during its sleep join it.
  if (scheduled_) return;
  scheduled_ = true;
  queue_.post([this] {
    std::this_thread::sleep_for(std::chrono::duration<double>(kGatherSeconds));
    runWaiting();
  });
}

}  // namespace corvane::foundation

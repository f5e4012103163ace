#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/SerialQueue.h"

namespace corvane::foundation {

// Makes written files durable, and closes replaced ones, on a thread of its own, so that no
// turn of the main loop waits for the disk or for the file system to free an old file. The
// stores (the defaults, the system's files) hand it the descriptor of what they wrote once per
// turn of the main loop. A file waiting for its flush that is written again waits once, as its
// newest version.
//
// The flushes of one moment are made together: the thread gathers what arrives within
// kGatherSeconds of the first request (a refresh writes the defaults and the live activity a
// few turns apart). Only those files reach the disk, never the rest of the file system (whose
// other programs' writes may take much longer): the writes of all of them are started at
// once, then each file's data is waited for in the order the files were handed (the files a
// store names before the file that names them), and last each of their folders once, which
// makes the renames that put them in place durable. The first wait commits the file system's
// journal for all of them, so the others seldom wait for more than their own data.
//
// What still waits at exit is done by the exiting thread; a process forked from this one,
// which has no such thread, does it at once. Lives for the process.
class FileFlusher {
 public:
  static constexpr double kGatherSeconds = 0.05;

  // What a flush asks of the disk.
  enum class Sync { fileData, folder };
  // Tests: told of each flush before it is made, with the file's or the folder's path. Called on
  // the thread that flushes.
  using SyncObserver = std::function<void(const std::filesystem::path&, Sync)>;
  static void setSyncObserverForTesting(SyncObserver observer);

  static FileFlusher& shared();

  // Takes `fd` (a descriptor of the newest version of `file`) and flushes it soon.
  void flush(const std::filesystem::path& file, int fd);
  // Takes `fd` and closes it soon.
  void close(int fd);
  // Flushes and closes everything waiting, now, on the calling thread. When it returns, what
  // was handed over before the call is durable, also when the thread was flushing it.
  void runWaiting();

  // Makes `files` (a path and a descriptor each, in the order above) durable now, with their
  // folders, on the calling thread, and closes the descriptors.
  static void flushNow(const std::vector<std::pair<std::filesystem::path, int>>& files);

 private:
  FileFlusher();
  void scheduleLocked();

  const pid_t owner_;
  std::mutex mutex_;
  std::vector<std::pair<std::filesystem::path, int>> flushes_;  // in the order handed
  std::vector<int> closes_;
  bool scheduled_ = false;
  std::mutex running_;  // held while a batch is flushed
  SerialQueue queue_;
};

}  // namespace corvane::foundation

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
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
// few turns apart), and when several files of one file system wait, one syncfs makes them all
// durable with one journal commit instead of one fsync each.
//
// What still waits at exit is done by the exiting thread; a process forked from this one,
// which has no such thread, does it at once. Lives for the process.
class FileFlusher {
 public:
  static constexpr double kGatherSeconds = 0.05;

  static FileFlusher& shared();

  // Takes `fd` (a descriptor of the newest version of `file`) and flushes it soon.
  void flush(const std::filesystem::path& file, int fd);
  // Takes `fd` and closes it soon.
  void close(int fd);
  // Flushes and closes everything waiting, now, on the calling thread.
  void runWaiting();

 private:
  FileFlusher();
  void scheduleLocked();

  const pid_t owner_;
  std::mutex mutex_;
  std::map<std::filesystem::path, int> flushes_;
  std::vector<int> closes_;
  bool scheduled_ = false;
  SerialQueue queue_;
};

}  // namespace corvane::foundation

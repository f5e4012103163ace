#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvane::bench {

// What a process's pages are, in kB, from /proc/PID/smaps: resident pages by what they map
// and how they are shared.
struct Pages {
  // Resident pages shared with other processes, unwritten: library text and mapped files.
  long sharedCleanLibraries = 0;
  long sharedCleanFiles = 0;  // fonts, font caches, data files
  long sharedDirty = 0;
  long privateClean = 0;
  // Written pages of this process alone: what a phone counts against a program's budget.
  long privateDirtyHeap = 0;
  long privateDirtyAnonymous = 0;  // other anonymous maps: thread arenas, stacks, big blocks
  long privateDirtyLibraries = 0;  // libraries' data, relocated tables and bss

  long privateDirty() const {
    return privateDirtyHeap + privateDirtyAnonymous + privateDirtyLibraries;
  }
  long resident() const {
    return sharedCleanLibraries + sharedCleanFiles + sharedDirty + privateClean + privateDirty();
  }
};
Pages readPages(pid_t pid);

// The private dirty memory of `pid` in kB, from /proc/PID/smaps_rollup (cheap enough to read
// every few milliseconds); 0 when it cannot be read.
long privateDirtyKilobytes(pid_t pid);
// The CPU time `pid` has used so far, user and system, in seconds; 0 when it cannot be read.
double cpuSeconds(pid_t pid);
// The same for its main thread alone.
double mainThreadCpuSeconds(pid_t pid);

// Samples a process's private dirty memory on a thread of its own until stop(), keeping the
// highest value and the pages as they were when it was reached: the kernel keeps no peak of it.
class PeakSampler {
 public:
  static constexpr auto kInterval = std::chrono::milliseconds(2);

  explicit PeakSampler(pid_t pid);
  ~PeakSampler();
  PeakSampler(const PeakSampler&) = delete;
  PeakSampler& operator=(const PeakSampler&) = delete;

  // Stops sampling; the results stay.
  void stop();
  long peakKilobytes() const { return peak_; }
  // The pages at the peak (read right after the sample that found it).
  const Pages& pagesAtPeak() const { return pagesAtPeak_; }

 private:
  void run(pid_t pid);

  std::atomic<bool> stopped_{false};
  long peak_ = 0;      // written by the thread alone, read after stop()
  Pages pagesAtPeak_;  // likewise
  std::thread thread_;
};

inline double megabytes(long kilobytes) {
  return static_cast<double>(kilobytes) / 1024.0;
}

}  // namespace corvane::bench

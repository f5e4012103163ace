/*
 * Reads a process's memory and CPU figures from Linux /proc files. readPages walks smaps and sums
 * each mapping's fields by the kind of mapping; privateDirtyKilobytes reads one line of
 * smaps_rollup; the CPU-time functions parse a stat line. PeakSampler starts a thread on
 * construction that polls privateDirtyKilobytes every kInterval and takes a full readPages
 * snapshot at each new high. stop() sets the flag and joins, so peak and pages are read only after
 * it. When a file cannot be opened the stream yields no lines and each reader returns zeros.
 */
#include "bench/common/ProcessMemory.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace corvane::bench {

Pages readPages(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  Pages pages;
  enum class Kind { heap, anonymous, library, file } kind = Kind::anonymous;
  std::string line;
  while (std::getline(smaps, line)) {
    const auto colon = line.find(':');
    // A field line has its colon before the first space, as in "Rss:   12 kB"; a mapping's first
    // line has spaces earlier, and the colon in its device field "08:01" comes after them.
    const bool field = colon != std::string::npos && colon < line.find(' ');
    if (!field) {  // a mapping's first line: range, perms, offset, device, inode, [path]
      // The path starts at the first '/', so named maps such as [stack] or [vdso] have no path and
      // count as anonymous; [heap] is checked first.
      const auto path = line.find('/');
      const std::string name = path == std::string::npos ? "" : line.substr(path);
      if (line.find("[heap]") != std::string::npos) {
        kind = Kind::heap;
      } else if (name.empty()) {
        kind = Kind::anonymous;
      } else if (name.find(".so") != std::string::npos) {
        kind = Kind::library;
      } else {
        kind = Kind::file;
      }
      continue;
    }
    const std::string key = line.substr(0, colon);
    // atol skips the spaces after the colon and stops at " kB": "Private_Dirty:   84 kB" gives 84.
    const long kb = std::atol(line.c_str() + colon + 1);
    if (key == "Shared_Clean") {
      (kind == Kind::library ? pages.sharedCleanLibraries : pages.sharedCleanFiles) += kb;
    } else if (key == "Shared_Dirty") {
      pages.sharedDirty += kb;
    } else if (key == "Private_Clean") {
      pages.privateClean += kb;
    } else if (key == "Private_Dirty") {
      // Written pages of mapped files are summed with the anonymous ones.
      switch (kind) {
        case Kind::heap:
          pages.privateDirtyHeap += kb;
          break;
        case Kind::library:
          pages.privateDirtyLibraries += kb;
          break;
        case Kind::anonymous:
        case Kind::file:
          pages.privateDirtyAnonymous += kb;
          break;
      }
    }
  }
  return pages;
}

long privateDirtyKilobytes(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    // "Private_Dirty:" is 14 characters, so the number is read from just after it.
    if (line.rfind("Private_Dirty:", 0) == 0) return std::atol(line.c_str() + 14);
  }
  return 0;
}

namespace {

// User and system time from a /proc stat file, in seconds.
double cpuSecondsIn(const std::string& file) {
  std::ifstream stat(file);
  std::string text;
  std::getline(stat, text);
  // The name may hold spaces; the fields after it are plain. utime and stime are fields 14
  // and 15, the 12th and 13th after the name's closing parenthesis.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Skipping ") " starts the stream at field 3, so the eleven words skipped are fields 3 to 13.
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  // Ticks over ticks per second: 250 ticks at 100 a second are 2.5 s.
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

double cpuSeconds(pid_t pid) {
  return cpuSecondsIn("/proc/" + std::to_string(pid) + "/stat");
}

double mainThreadCpuSeconds(pid_t pid) {
  // The main thread's task id is the process id.
  return cpuSecondsIn("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
}

// The thread starts in the initializer, so it relies on the other members, declared before
// thread_, being built already.
PeakSampler::PeakSampler(pid_t pid) : thread_([this, pid] { run(pid); }) {}

PeakSampler::~PeakSampler() {
  stop();
}

void PeakSampler::stop() {
  // A sleeping sampler sees the flag within one kInterval, so stop() waits at most about that
  // long.
  stopped_ = true;
  if (thread_.joinable()) thread_.join();
}

void PeakSampler::run(pid_t pid) {
  while (!stopped_) {
    const long now = privateDirtyKilobytes(pid);
    // Only a strictly higher value takes a new snapshot, so the pages kept are from the first time
    // the peak was reached.
    if (now > peak_) {
      peak_ = now;
      pagesAtPeak_ = readPages(pid);
    }
    std::this_thread::sleep_for(kInterval);
  }
}

}  // namespace corvane::bench

/*
 * Starts a private dbus-daemon, reads the bus address it prints as its first line, and then, if
 * asked, starts the station binary on that bus with its standard output piped to a reader thread.
 * The reader thread splits that output into lines and stores them under `mutex_`, waking
 * `changed_` after each line. `waitForLine`, `countLines` and `log` all read those stored lines.
 * The constructor returns early at the first failure, leaving `address_` empty or `ready_` false.
 * Teardown stops the station before joining the reader and stops the bus last.
 */
#include "tests/integration/StationProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace corvane::station::testing {

namespace {

// `arguments` is taken by value so the pointers in `argv` stay valid until `execvp`, which needs
// the trailing nullptr; if `fork` fails, -1 is returned and `stop` ignores it.
pid_t spawn(std::vector<std::string> arguments, int stdoutFd, bool quiet = false) {
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A test that stops short (a failed check aborts it) must not leave the bus or the
    // station behind, holding CTest's output open.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::dup2(stdoutFd, STDOUT_FILENO);
    // A child started with `quiet` has its stderr sent to /dev/null; if that open fails, stderr is
    // left as it was.
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Sets `pid` to -1 after waiting, so a second call does nothing; this lets the destructor run
// after `stopBus`.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// The first line a child prints, or "" when it says nothing within the limit.
std::string firstLine(int fd, int limitMilliseconds) {
  std::string line;
  char c = 0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // The limit applies to each character rather than to the whole line, so a slow writer can take
    // longer; a timeout or an error gives "".
    if (::poll(&p, 1, limitMilliseconds) <= 0) return "";
    // End of file also gives "", and any partial line read so far is dropped.
    if (::read(fd, &c, 1) <= 0) return "";
    if (c == '\n') return line;
    line.push_back(c);
  }
}

}  // namespace

StationProcess::StationProcess(const std::vector<std::string>& stationArguments,
                               bool startStation) {
  int busOut[2];
  // O_CLOEXEC keeps the pipe ends from leaking into other children; the `dup2` onto stdout clears
  // the flag, so only that copy survives exec.
  if (::pipe2(busOut, O_CLOEXEC) != 0) return;
  // Quiet: an unprivileged daemon complains that it cannot raise its descriptor limit.
  bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, busOut[1], true);
  ::close(busOut[1]);
  address_ = firstLine(busOut[0], 10'000);
  ::close(busOut[0]);
  if (address_.empty() || !startStation) return;

  int stationOut[2];
  if (::pipe2(stationOut, O_CLOEXEC) != 0) return;
  std::vector<std::string> arguments{CORVANE_STATION_BINARY, "--bus", address_, "--headless"};
  arguments.insert(arguments.end(), stationArguments.begin(), stationArguments.end());
  station_ = spawn(arguments, stationOut[1]);
  ::close(stationOut[1]);
  // The thread takes ownership of the read end and closes it at end of file.
  reader_ = std::thread([this, fd = stationOut[0]] { readStation(fd); });
  // Readiness means the station printed this within 10 s; otherwise `ready_` stays false.
  ready_ = waitForLine("serving org.bluez", 10);
}

StationProcess::~StationProcess() {
  // Stopping the station first closes its stdout, so the reader hits end of file and `join` can
  // return.
  stop(station_);
  // The thread is never started when the bus or the pipe failed, hence the check.
  if (reader_.joinable()) reader_.join();
  stop(bus_);
}

void StationProcess::stopBus() {
  stop(bus_);
}

void StationProcess::readStation(int fd) {
  std::string line;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Text after the last newline is dropped when the stream ends.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        line.push_back(buffer[i]);
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
      }
      // `line` was moved from, so `clear` puts it back in a known empty state.
      line.clear();
      changed_.notify_all();
    }
  }
  ::close(fd);
}

int StationProcess::countLines(const std::string& fragment) const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& line : lines_) count += line.find(fragment) != std::string::npos;
  return count;
}

bool StationProcess::waitForLine(const std::string& fragment, double seconds, int count) {
  std::unique_lock lock(mutex_);
  // The predicate is checked again on every wake; on timeout, its last result is returned, and a
  // `count` of 0 is met at once.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    int found = 0;
    for (const auto& line : lines_) found += line.find(fragment) != std::string::npos;
    return found >= count;
  });
}

std::string StationProcess::log() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& line : lines_) text += line + "\n";
  return text;
}

}  // namespace corvane::station::testing

/*
 * Starts the service program as a child with stdout on a pipe and stderr appended to service.log,
 * then blocks until the child prints its first line and reads the port from it. stop() sends
 * SIGTERM and reaps the child, the destructor calls it, and log() rereads the whole file.
 */
#include "tests/service/ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane::service::testing {

namespace {

// Reads the child's first line; a child that says nothing within the limit failed to start.
std::string readFirstLine(int fd, int limitMilliseconds) {
  std::string line;
  char c = 0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or poll error gives an empty line; the limit applies to each byte's wait, not to
    // the whole line.
    if (::poll(&p, 1, limitMilliseconds) <= 0) return "";
    // Reading one byte at a time consumes nothing past the newline; EOF from an exited child gives
    // "".
    ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return "";
    if (c == '\n') return line;
    line.push_back(c);
  }
}

}  // namespace

ServiceProcess::ServiceProcess(const std::filesystem::path& deviceDir,
                               const std::vector<std::string>& extraArguments)
    : logFile_(deviceDir / "service.log") {
  // Another build of the program can stand in for this one (to compare two builds).
  const char* binary = std::getenv("CORVANE_SERVICE_BINARY");
  // The environment variable replaces the compiled-in path only when it is set and non-empty.
  std::vector<std::string> arguments{binary && *binary ? binary : CORVANE_SERVICE_BINARY,
                                     "--device-dir", deviceDir.string(), "--port", "0"};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // If the pipe cannot be made, pid_ stays -1 and port_ stays 0.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    if (logFd >= 0) ::dup2(logFd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (logFd >= 0) ::close(logFd);
  std::string line = readFirstLine(out[0], 30'000);
  ::close(out[0]);
  auto colon = line.rfind(':');
  if (line.rfind("listening on https://", 0) == 0 && colon != std::string::npos)
    port_ = std::stoi(line.substr(colon + 1));
}

ServiceProcess::~ServiceProcess() {
  stop();
}

int ServiceProcess::stop() {
  // This returns -1 when no child was started or it was already stopped; clearing pid_ makes the
  // destructor's call a no-op after an explicit stop.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

std::string ServiceProcess::log() const {
  std::ifstream in(logFile_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace corvane::service::testing

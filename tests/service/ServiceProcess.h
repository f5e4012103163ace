#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::service::testing {

// Runs the corvane-service program for one test: started with --device-dir and --port 0,
// it is ready once it has printed its "listening on" line; stopped with SIGTERM when this
// object goes away. What it logs goes to service.log in the device directory.
class ServiceProcess {
 public:
  ServiceProcess(const std::filesystem::path& deviceDir,
                 const std::vector<std::string>& extraArguments = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // 0 when the program did not say where it listens (it failed to start).
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Stops the program and waits for it; returns its exit status (-1 when it was not running).
  int stop();
  // Everything the program logged so far.
  std::string log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::filesystem::path logFile_;
};

}  // namespace corvane::service::testing

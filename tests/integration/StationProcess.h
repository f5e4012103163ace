#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::station::testing {

// A private D-Bus bus (dbus-daemon with the session configuration, where anyone may own any
// name) and corvane-station serving org.bluez on it, for one test. The station is ready once
// it said so; both stop with SIGTERM when this object goes away. The station's lines are
// collected as they come.
class StationProcess {
 public:
  // With `startStation` false only the bus runs.
  explicit StationProcess(const std::vector<std::string>& stationArguments = {},
                          bool startStation = true);
  ~StationProcess();
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  // Empty when the bus or the station did not start.
  const std::string& busAddress() const { return address_; }
  bool ready() const { return ready_; }
  // Waits (at most `seconds` of real time) until `count` lines containing `fragment` came.
  bool waitForLine(const std::string& fragment, double seconds, int count = 1);
  int countLines(const std::string& fragment) const;
  std::string log() const;
  // Ends the bus daemon and waits until it is gone, as when the bus goes away under its
  // clients.
  void stopBus();

 private:
  void readStation(int fd);

  pid_t bus_ = -1;
  pid_t station_ = -1;
  std::string address_;
  bool ready_ = false;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

}  // namespace corvane::station::testing

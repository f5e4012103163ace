#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace corvane::system {

enum class BatteryState { Unknown, Unplugged, Charging, Full };

// The device the process runs on.
//
// name: "name" in System/device.json, else the host name. model: "iPad" or "iPhone", after the
// current DeviceModel. systemName and systemVersion: the kernel's (uname).
//
// Battery values are read only while monitoring is on, as on the phone: with it off the state
// is Unknown and the level −1. They come from the first /sys/class/power_supply/BAT*/ folder
// ("status" and "capacity"); a machine without one reports Unknown and −1. Tests set the values
// or point the reader at a folder of their own. Thread-safe.
class Device {
 public:
  static Device& current();

  std::string name() const;
  std::string model() const;
  std::string systemName() const;
  std::string systemVersion() const;

  // Whether a desktop display is reachable ($DISPLAY or $WAYLAND_DISPLAY is set).
  static bool hasDisplay();

  bool isBatteryMonitoringEnabled() const;
  void setBatteryMonitoringEnabled(bool enabled);
  BatteryState batteryState() const;
  // 0.0 ... 1.0, or −1.0 when unknown.
  float batteryLevel() const;

  // Tests: the battery reads as given (monitoring still applies) until cleared with nullopt.
  struct Battery {
    BatteryState state;
    float level;
  };
  void setBatteryForTesting(std::optional<Battery> battery);
  // Tests: read power supplies from `dir` instead of /sys/class/power_supply (empty: restore).
  void setPowerSupplyDirectoryForTesting(std::filesystem::path dir);
  // Tests: monitoring off, no battery override, the real power-supply folder.
  void resetForTesting();

 private:
  Device() = default;
  Battery readBattery() const;

  mutable std::mutex mutex_;
  bool monitoring_ = false;
  std::optional<Battery> batteryOverride_;
  std::filesystem::path powerSupplyDir_ = "/sys/class/power_supply";
};

}  // namespace corvane::system

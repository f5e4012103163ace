/*
 * Reports facts about the running machine: its name from device.json or the host name, a two-way
 * model string from DeviceModel, the kernel name and release from uname, and battery status from
 * power-supply folders. current() hands out one shared instance. mutex_ guards the monitoring
 * flag, the test override and the folder path. readBattery copies these under the lock and does
 * its file reads after releasing it. The test setters change that state, and a reset registered
 * with SingletonRegistry restores the defaults.
 */
#include "platform/system/Device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/SystemFiles.h"

namespace corvane::system {

namespace fs = std::filesystem;

namespace {

// Trailing CR and spaces are stripped, so "Charging \r" gives "Charging". An unopenable or empty
// file gives nullopt, while a file holding only a line feed gives an empty string.
std::optional<std::string> firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Matching is exact and case-sensitive, so "charging" gives Unknown. "Not charging" counts as
// Unplugged.
BatteryState stateFromStatus(std::string_view status) {
  if (status == "Charging") return BatteryState::Charging;
  if (status == "Full") return BatteryState::Full;
  if (status == "Discharging" || status == "Not charging") return BatteryState::Unplugged;
  return BatteryState::Unknown;
}

// The result of uname is ignored. Because info is zero-initialized, a failure yields empty strings
// rather than garbage.
utsname kernel() {
  utsname info{};
  ::uname(&info);
  return info;
}

}  // namespace

Device& Device::current() {
  static Device device;
  return device;
}

std::string Device::name() const {
  // A string "name" in device.json takes precedence over the host name.
  if (auto file = readSystemFile("device.json"); file && (*file)["name"].isString()) {
    return (*file)["name"].asText();
  }
  std::array<char, 256> host{};
  // Passing size-1 into a zeroed buffer keeps the last byte NUL even when the name is truncated.
  // An empty host name falls through to the fixed fallback.
  if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0') return host.data();
  return "Corvane Device";
}

std::string Device::model() const {
  // Every model that is not a pad, including Unknown and Simulator, gives the phone string.
  return DeviceModel::isPad(DeviceModel::current()) ? "iPad" : "iPhone";
}

std::string Device::systemName() const {
  return kernel().sysname;
}

std::string Device::systemVersion() const {
  return kernel().release;
}

bool Device::hasDisplay() {
  // A variable that is set but empty counts as absent.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool Device::isBatteryMonitoringEnabled() const {
  std::lock_guard lock(mutex_);
  return monitoring_;
}

void Device::setBatteryMonitoringEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  monitoring_ = enabled;
}

// The monitoring check comes before the override, so an override stays hidden while monitoring is
// off. Only the folder path is copied under the lock, and the directory scan runs unlocked.
Device::Battery Device::readBattery() const {
  fs::path dir;
  {
    std::lock_guard lock(mutex_);
    if (!monitoring_) return {BatteryState::Unknown, -1.0f};
    if (batteryOverride_) return *batteryOverride_;
    dir = powerSupplyDir_;
  }
  std::error_code ec;
  std::vector<fs::path> batteries;
  // Any iteration error ends the scan quietly. A missing folder therefore gives an empty list and
  // the Unknown/-1 result.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind("BAT", 0) == 0) batteries.push_back(it->path());
  }
  if (batteries.empty()) return {BatteryState::Unknown, -1.0f};
  // Sorting by path makes the choice deterministic. The comparison is lexicographic, so BAT10
  // sorts before BAT2.
  std::sort(batteries.begin(), batteries.end());
  const fs::path& battery = batteries.front();

  Battery result{BatteryState::Unknown, -1.0f};
  // Status and capacity are read independently. A readable status alongside a bad capacity gives a
  // real state with level -1.
  if (auto status = firstLine(battery / "status")) result.state = stateFromStatus(*status);
  if (auto capacity = firstLine(battery / "capacity")) {
    int percent = 0;
    auto [end, error] =
        std::from_chars(capacity->data(), capacity->data() + capacity->size(), percent);
    // The whole line must be an integer from 0 to 100. "85" gives 0.85, while "85%" or "101" leave
    // -1.
    if (error == std::errc() && end == capacity->data() + capacity->size() && percent >= 0 &&
        percent <= 100) {
      result.level = static_cast<float>(percent) / 100.0f;
    }
  }
  return result;
}

// Each accessor performs its own full read, so a state and a level fetched back to back can come
// from different moments.
BatteryState Device::batteryState() const {
  return readBattery().state;
}

float Device::batteryLevel() const {
  return readBattery().level;
}

void Device::setBatteryForTesting(std::optional<Battery> battery) {
  std::lock_guard lock(mutex_);
  batteryOverride_ = battery;
}

void Device::setPowerSupplyDirectoryForTesting(fs::path dir) {
  std::lock_guard lock(mutex_);
  powerSupplyDir_ = dir.empty() ? fs::path("/sys/class/power_supply") : std::move(dir);
}

void Device::resetForTesting() {
  std::lock_guard lock(mutex_);
  monitoring_ = false;
  batteryOverride_.reset();
  powerSupplyDir_ = "/sys/class/power_supply";
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kDeviceResetRegistered =
    foundation::SingletonRegistry::add("Device", [] { Device::current().resetForTesting(); });
}  // namespace

}  // namespace corvane::system

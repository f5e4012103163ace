#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Result.h"
#include "platform/bluetooth/UUID.h"

namespace corvane::bluetooth {

// Whether the central can be used, as the radio stack reports it.
enum class ManagerState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

// How a value is written: with an answer from the peripheral, or without one.
enum class WriteType { withResponse, withoutResponse };

using Bytes = std::vector<std::uint8_t>;

// What a peripheral advertised with its discovery.
struct AdvertisementData {
  std::optional<std::string> localName;
  std::vector<UUID> serviceUUIDs;
};

// What a back end knows of a service or characteristic. Identifiers are the back end's own
// (object paths for BlueZ) and stable for the life of the back end.
struct ServiceRecord {
  std::string id;
  UUID uuid;
};
struct CharacteristicRecord {
  std::string id;
  UUID uuid;
  std::vector<std::string> properties;  // "read", "write-without-response", "notify"...
  bool notifying = false;
};

// Events a back end reports. Each is delivered on the main loop, later than the request that
// caused it.
namespace event {
struct StateChanged {
  ManagerState state;
};
struct Discovered {
  std::string peripheral;
  std::optional<std::string> name;
  AdvertisementData advertisement;
  int rssi = 0;
};
struct Connected {
  std::string peripheral;
};
struct ConnectFailed {
  std::string peripheral;
  foundation::Error error;
};
struct Disconnected {
  std::string peripheral;
  std::optional<foundation::Error> error;
};
struct ServicesDiscovered {
  std::string peripheral;
  std::vector<ServiceRecord> services;
  std::optional<foundation::Error> error;
};
struct CharacteristicsDiscovered {
  std::string peripheral;
  std::string service;
  std::vector<CharacteristicRecord> characteristics;
  std::optional<foundation::Error> error;
};
struct ValueUpdated {
  std::string peripheral;
  std::string characteristic;
  Bytes value;
  std::optional<foundation::Error> error;
};
struct NotificationStateUpdated {
  std::string peripheral;
  std::string characteristic;
  bool notifying = false;
  std::optional<foundation::Error> error;
};
struct ValueWritten {
  std::string peripheral;
  std::string characteristic;
  std::optional<foundation::Error> error;
};
struct StateRestored {
  std::map<std::string, std::string> state;
};
}  // namespace event

using BackendEvent =
    std::variant<event::StateChanged, event::Discovered, event::Connected, event::ConnectFailed,
                 event::Disconnected, event::ServicesDiscovered, event::CharacteristicsDiscovered,
                 event::ValueUpdated, event::NotificationStateUpdated, event::ValueWritten,
                 event::StateRestored>;

// The road from the central manager to a radio stack: BlueZ over D-Bus in programs, a
// scripted fake in tests.
//
// Requests come from the main thread and never block it. The back end answers through the
// sink given to start(), always on the main loop and never inside the request's call; after
// a state change to anything but poweredOn, pending requests are dropped. A connect request
// stays pending until it connects or fails. Destroying a back end drops its link to every
// peripheral it connected or is connecting, and delivers nothing more.
class CentralBackend {
 public:
  using Sink = std::function<void(BackendEvent)>;

  virtual ~CentralBackend() = default;

  // Starts reporting; the first event is the current state.
  virtual void start(Sink sink) = 0;

  // Reports peripherals offering one of `services` (all when empty). Without duplicates a
  // peripheral is reported once per scan (again when its name becomes known).
  virtual void startScan(const std::vector<UUID>& services, bool allowDuplicates) = 0;
  virtual void stopScan() = 0;

  virtual void connect(const std::string& peripheral) = 0;
  virtual void cancelConnection(const std::string& peripheral) = 0;

  // nullopt: every service or characteristic.
  virtual void discoverServices(const std::string& peripheral,
                                const std::optional<std::vector<UUID>>& services) = 0;
  virtual void discoverCharacteristics(const std::string& peripheral, const std::string& service,
                                       const std::optional<std::vector<UUID>>& uuids) = 0;
  virtual void readValue(const std::string& peripheral, const std::string& characteristic) = 0;
  virtual void setNotifyValue(const std::string& peripheral, const std::string& characteristic,
                              bool enabled) = 0;
  // A write without response reports nothing back.
  virtual void writeValue(const std::string& peripheral, const std::string& characteristic,
                          const Bytes& value, WriteType type) = 0;
};

}  // namespace corvane::bluetooth

#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bluetooth/CentralBackend.h"
#include "platform/bluetooth/Peripheral.h"

namespace corvane::bluetooth {

class CentralManager;

// Hears a central manager, on the main loop. Held weakly by the manager.
class CentralManagerDelegate {
 public:
  virtual ~CentralManagerDelegate() = default;
  virtual void didUpdateState(CentralManager&) = 0;
  virtual void didDiscover(CentralManager&, const std::shared_ptr<Peripheral>&,
                           const AdvertisementData&, int /*rssi*/) {}
  virtual void didConnect(CentralManager&, const std::shared_ptr<Peripheral>&) {}
  virtual void didFailToConnect(CentralManager&, const std::shared_ptr<Peripheral>&,
                                const std::optional<foundation::Error>&) {}
  virtual void didDisconnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&,
                                       const std::optional<foundation::Error>&) {}
  virtual void willRestoreState(CentralManager&, const std::map<std::string, std::string>&) {}
};

// The longest device name the radio protocol carries, in bytes.
inline constexpr std::size_t kMaximumNameBytes = 248;
// The longest attribute value the radio protocol carries, in bytes.
inline constexpr std::size_t kMaximumValueBytes = 512;

struct ScanOptions {
  // Report every advertisement rather than each peripheral once per scan.
  bool allowDuplicates = false;
};

// The app's side of Bluetooth LE: scans for peripherals, connects to them and hands out the
// Peripheral objects through which their services are used.
//
// Every callback, to the manager's delegate and to the peripherals' delegates, comes on the
// main loop and never inside the call that caused it. The state starts as unknown and the
// delegate hears the real state soon after the manager is made. A connect stays pending until
// the peripheral connects or fails; several may be pending at once, and connecting again
// right after a disconnect is fine.
//
// What a peer sends is bounded by what the radio protocol allows: a name longer than
// kMaximumNameBytes (a peripheral's name, its advertised local name) is taken as no name, and a
// value longer than kMaximumValueBytes is refused, reported to the peripheral's delegate as an
// update with an InvalidInput error that leaves the characteristic's value as it was.
//
// Destroying the manager stops every callback and drops the link to every peripheral it
// connected or is connecting. Owned by its creator (shared_ptr); main thread only.
class CentralManager : public std::enable_shared_from_this<CentralManager> {
 public:
  using BackendFactory = std::function<std::shared_ptr<CentralBackend>()>;

  // A manager over `backend`, or over the process's back end (see setBackendFactory).
  static std::shared_ptr<CentralManager> make(std::weak_ptr<CentralManagerDelegate> delegate,
                                              std::shared_ptr<CentralBackend> backend = nullptr);
  ~CentralManager();
  CentralManager(const CentralManager&) = delete;
  CentralManager& operator=(const CentralManager&) = delete;

  std::weak_ptr<CentralManagerDelegate> delegate;

  ManagerState state() const { return state_; }
  bool isScanning() const { return scanning_; }

  // nullopt: peripherals offering any service. Ignored unless powered on.
  void scanForPeripherals(const std::optional<std::vector<UUID>>& services,
                          ScanOptions options = {});
  void stopScan();
  void connect(const std::shared_ptr<Peripheral>& peripheral);
  void cancelPeripheralConnection(const std::shared_ptr<Peripheral>& peripheral);

  // The back end new managers use; an empty factory restores BlueZ on
  // bluetoothBusAddress() (tests install a fake).
  static void setBackendFactory(BackendFactory factory);
  static std::shared_ptr<CentralBackend> makeBackend();

 private:
  explicit CentralManager(std::shared_ptr<CentralBackend> backend);
  void start();
  void handle(BackendEvent event);
  std::shared_ptr<Peripheral> peripheralFor(const std::string& id);
  std::shared_ptr<Peripheral> known(const std::string& id) const;

  void on(event::StateChanged& event);
  void on(event::Discovered& event);
  void on(event::Connected& event);
  void on(event::ConnectFailed& event);
  void on(event::Disconnected& event);
  void on(event::ServicesDiscovered& event);
  void on(event::CharacteristicsDiscovered& event);
  void on(event::ValueUpdated& event);
  void on(event::NotificationStateUpdated& event);
  void on(event::ValueWritten& event);
  void on(event::StateRestored& event);

  std::shared_ptr<CentralBackend> backend_;
  ManagerState state_ = ManagerState::unknown;
  bool scanning_ = false;
  std::map<std::string, std::shared_ptr<Peripheral>> peripherals_;
};

// "unknown", "resetting", "unsupported", "unauthorized", "poweredOff", "poweredOn".
std::string_view stateText(ManagerState state);

}  // namespace corvane::bluetooth

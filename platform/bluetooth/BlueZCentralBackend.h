#pragma once

#include <memory>
#include <string>

#include "platform/bluetooth/CentralBackend.h"

namespace corvane::bluetooth {

class DBusThread;

// The central over BlueZ's D-Bus API (org.bluez on the system bus, or on the bus at
// `busAddress`), as on a Linux machine with a radio.
//
// All D-Bus work runs on a thread of its own (DBusThread) with asynchronous calls only; its
// results are posted to the main loop. It keeps a cache of BlueZ's objects (adapters,
// devices, GATT services and characteristics) from GetManagedObjects and the object manager's
// and properties' signals, and maps them onto the central's events:
//  - state: no bus or no org.bluez or no adapter is unsupported, AccessDenied unauthorized,
//    the first adapter's Powered picks poweredOn or poweredOff;
//  - a scan sets an LE discovery filter for the services and starts discovery; devices that
//    appear or are seen again and offer a scanned service are reported (filters of other
//    clients merge with ours, so results are checked here);
//  - connect calls Device1.Connect and reports the connection once the call returned and the
//    device is Connected; services are answered once BlueZ has resolved them; Connected
//    turning false is a disconnect;
//  - reads, writes (type "command" without response) and StartNotify go to the
//    characteristic; Value changes of a characteristic with notifications on are
//    notifications.
// Identifiers are BlueZ object paths. Destroying the back end disconnects the devices it
// connected or is connecting and closes its connection.
//
// What the main loop waits for (foundation::OutsideWork), so that a run on a virtual clock
// sees the link as if the radio took no time: every request until the bus thread took it up,
// every D-Bus call until its reply was handled, a connect until it is reported, service
// requests until BlueZ has resolved the services, and a new scan until it reports a
// peripheral or `discoveryWaitSeconds` of real time have passed (a scan may find nothing).
// Notifications come when the station sends them and are not waited for.
class BlueZCentralBackend final : public CentralBackend {
 public:
  static constexpr double kDiscoveryWaitSeconds = 5;

  explicit BlueZCentralBackend(std::string busAddress,
                               double discoveryWaitSeconds = kDiscoveryWaitSeconds);
  ~BlueZCentralBackend() override;
  BlueZCentralBackend(const BlueZCentralBackend&) = delete;
  BlueZCentralBackend& operator=(const BlueZCentralBackend&) = delete;

  void start(Sink sink) override;
  void startScan(const std::vector<UUID>& services, bool allowDuplicates) override;
  void stopScan() override;
  void connect(const std::string& peripheral) override;
  void cancelConnection(const std::string& peripheral) override;
  void discoverServices(const std::string& peripheral,
                        const std::optional<std::vector<UUID>>& services) override;
  void discoverCharacteristics(const std::string& peripheral, const std::string& service,
                               const std::optional<std::vector<UUID>>& uuids) override;
  void readValue(const std::string& peripheral, const std::string& characteristic) override;
  void setNotifyValue(const std::string& peripheral, const std::string& characteristic,
                      bool enabled) override;
  void writeValue(const std::string& peripheral, const std::string& characteristic,
                  const Bytes& value, WriteType type) override;

 private:
  class Worker;
  template <class F>
  void onBus(F work);

  std::shared_ptr<Worker> worker_;  // used on the bus thread only
  std::unique_ptr<DBusThread> thread_;
};

}  // namespace corvane::bluetooth

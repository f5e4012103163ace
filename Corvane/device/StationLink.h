#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/device/StationReading.h"
#include "platform/bluetooth/CentralManager.h"

namespace corvane::app {

// What a station link tells the screen that shows it. Main thread.
class StationLinkObserver {
 public:
  virtual ~StationLinkObserver() = default;
  // The station became usable (connected) or stopped being so (radio off, link lost, connect
  // failed).
  virtual void stationConnectionChanged(bool connected) = 0;
  // A connection attempt began (true) or the first reading arrived (false).
  virtual void stationSearching(bool searching) = 0;
  // The station's FFE1 characteristic was found: commands can be written from now on.
  virtual void stationCharacteristicFound() = 0;
  // The link to the station broke; a reconnection is already asked for.
  virtual void stationLinkLost() = 0;
  virtual void stationReadingArrived(const StationReading& reading) = 0;
};

// The app's Bluetooth LE link to one pixel-display station: the central manager's and the
// peripheral's delegate work and the station's text commands. It scans for service FFE0,
// connects to the first station whose name begins with "Corvane", finds its characteristic
// FFE1, turns its notifications on, reads its "temperature,humidity" reports, reconnects at
// once after a lost link, and writes commands as text without response.
//
// One station at a time: once a connection attempt is under way, callbacks, characteristics
// and values of other peripherals are ignored and other stations are not connected. The link
// owns its central manager; releasing the link ends the connection. Whoever the central and the
// peripheral call (the device screen, or the link itself) forwards their callbacks here. Every
// callback comes on the main loop. Main thread.
class StationLink final : public bluetooth::CentralManagerDelegate,
                          public bluetooth::PeripheralDelegate {
 public:
  const std::string bleNamePrefix = "Corvane";
  const std::vector<bluetooth::UUID> bleServiceUUID = {bluetooth::UUID("FFE0")};
  const std::vector<bluetooth::UUID> bleCharacteristicUUID = {bluetooth::UUID("FFE1")};

  // `fahrenheit` picks the unit of the readings and of the clock command's letter.
  explicit StationLink(bool fahrenheit);

  // Makes the central manager, which reports to `centralDelegate`; a connected station reports
  // to `peripheralDelegate`. Both forward to this link (or are it). `observer` hears what the
  // screen shows.
  void start(std::weak_ptr<StationLinkObserver> observer,
             const std::shared_ptr<bluetooth::CentralManagerDelegate>& centralDelegate,
             std::weak_ptr<bluetooth::PeripheralDelegate> peripheralDelegate);

  const std::shared_ptr<bluetooth::CentralManager>& bleCentralManager() const { return central_; }
  // The station being connected or connected; nullptr before one is found.
  const std::shared_ptr<bluetooth::Peripheral>& blePeripheral() const { return peripheral_; }
  // Its FFE1 characteristic once discovered.
  const std::shared_ptr<bluetooth::Characteristic>& bleCharacteristic() const {
    return characteristic_;
  }
  bool isConnected() const { return connected_; }

  // ---- Commands
  // Writes the text as it is, without the connection check; nothing before FFE1 is found.
  void writeCommand(std::string_view command);
  // Writes the text only while connected.
  void sendCommand(std::string_view command);
  // The clock in local wall-clock seconds: "W" mode (watch) or any other (temperature), the
  // letter telling the unit too (W/E, T/F). Only while connected.
  void sendTimeSync(std::string_view mode);

  // ---- CentralManagerDelegate
  void didUpdateState(bluetooth::CentralManager& central) override;
  void didDiscover(bluetooth::CentralManager& central,
                   const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                   const bluetooth::AdvertisementData& advertisement, int rssi) override;
  void didConnect(bluetooth::CentralManager& central,
                  const std::shared_ptr<bluetooth::Peripheral>& peripheral) override;
  void didFailToConnect(bluetooth::CentralManager& central,
                        const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                        const std::optional<foundation::Error>& error) override;
  void didDisconnectPeripheral(bluetooth::CentralManager& central,
                               const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                               const std::optional<foundation::Error>& error) override;
  void willRestoreState(bluetooth::CentralManager& central,
                        const std::map<std::string, std::string>& state) override;

  // ---- PeripheralDelegate
  void didDiscoverServices(bluetooth::Peripheral& peripheral,
                           const std::optional<foundation::Error>& error) override;
  void didDiscoverCharacteristicsFor(bluetooth::Peripheral& peripheral, bluetooth::Service& service,
                                     const std::optional<foundation::Error>& error) override;
  void didUpdateNotificationStateFor(bluetooth::Peripheral& peripheral,
                                     bluetooth::Characteristic& characteristic,
                                     const std::optional<foundation::Error>& error) override;
  void didUpdateValueFor(bluetooth::Peripheral& peripheral,
                         bluetooth::Characteristic& characteristic,
                         const std::optional<foundation::Error>& error) override;
  void didWriteValueFor(bluetooth::Peripheral& peripheral,
                        bluetooth::Characteristic& characteristic,
                        const std::optional<foundation::Error>& error) override;

 private:
  // Whether a callback is about the station this link connects to.
  bool isOurs(const bluetooth::Peripheral& peripheral) const;
  std::shared_ptr<StationLinkObserver> observer() const { return observer_.lock(); }

  std::weak_ptr<StationLinkObserver> observer_;
  bool fahrenheit_;
  std::weak_ptr<bluetooth::PeripheralDelegate> peripheralDelegate_;
  std::shared_ptr<bluetooth::CentralManager> central_;
  std::shared_ptr<bluetooth::Peripheral> peripheral_;
  std::shared_ptr<bluetooth::Characteristic> characteristic_;
  bool connected_ = false;
  // A connect was asked for peripheral_ and has not failed.
  bool attemptUnderWay_ = false;
};

}  // namespace corvane::app

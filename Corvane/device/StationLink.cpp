/*
 * Runs the Bluetooth exchange with one weather station. start creates the central manager. Once it
 * powers on, the link scans for the station service and connects to the first peripheral whose
 * name has the station prefix. It then discovers that peripheral's services and characteristics,
 * keeps the one matching the first characteristic UUID, subscribes to notifications, and parses
 * each notified value into a reading for the observer. peripheral_, characteristic_, connected_
 * and attemptUnderWay_ carry state between callbacks, and any peripheral callback not for
 * peripheral_ is ignored. Commands are written without response, either behind the connected_
 * check or without it.
 */
#include "Corvane/device/StationLink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/TimeZoneInfo.h"

namespace corvane::app {

using foundation::Console;

StationLink::StationLink(bool fahrenheit) : fahrenheit_(fahrenheit) {}

void StationLink::start(std::weak_ptr<StationLinkObserver> observer,
                        const std::shared_ptr<bluetooth::CentralManagerDelegate>& centralDelegate,
                        std::weak_ptr<bluetooth::PeripheralDelegate> peripheralDelegate) {
  observer_ = std::move(observer);
  peripheralDelegate_ = std::move(peripheralDelegate);
  // Callbacks cannot arrive before the central manager exists, so the observer and peripheral
  // delegate are stored first.
  central_ = bluetooth::CentralManager::make(centralDelegate);
}

bool StationLink::isOurs(const bluetooth::Peripheral& peripheral) const {
  // Compared by address: a callback counts only for the very peripheral object chosen in
  // didDiscover.
  return peripheral_.get() == &peripheral;
}

void StationLink::didUpdateState(bluetooth::CentralManager& central) {
  const char* unavailable = nullptr;
  switch (central.state()) {
    case bluetooth::ManagerState::unknown:
      unavailable = "BLE unknown";
      break;
    case bluetooth::ManagerState::unsupported:
      unavailable = "BLE unsupported";
      break;
    case bluetooth::ManagerState::unauthorized:
      unavailable = "BLE Unauthorized";
      break;
    case bluetooth::ManagerState::poweredOff:
      unavailable = "BLE PoweredOff";
      break;
    case bluetooth::ManagerState::poweredOn:
      Console::print("BLE PoweredOn");
      // This is the only state that scans; every other state falls through and resets the flags
      // below.
      central.scanForPeripherals(bleServiceUUID, bluetooth::ScanOptions{false});
      return;
    default:
      Console::print("BLE " + std::string(bluetooth::stateText(central.state())));
      break;
  }
  // The radio dropped every link and scan; a new attempt starts from the next scan.
  connected_ = false;
  attemptUnderWay_ = false;
  // Unnamed states are logged but do not notify the observer.
  if (unavailable) {
    Console::print(unavailable);
    if (auto o = observer()) o->stationConnectionChanged(false);
  }
}

void StationLink::didDiscover(bluetooth::CentralManager& central,
                              const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                              const bluetooth::AdvertisementData&, int) {
  Console::print("BLE didDiscover " + peripheral->description());
  const auto& name = peripheral->name();
  // rfind at position 0 matches only names that begin with the prefix; unnamed peripherals are
  // skipped.
  if (!name || name->rfind(bleNamePrefix, 0) != 0) return;
  // One station at a time: a second one found while the first connects is left alone, so
  // commands can never go to a characteristic of another station.
  if (attemptUnderWay_ && peripheral_ && peripheral_ != peripheral) return;
  if (auto o = observer()) o->stationSearching(true);
  peripheral_ = peripheral;
  attemptUnderWay_ = true;
  // Rediscovering the same station, or finding one while no attempt is under way, connects again.
  central.connect(peripheral);
  Console::print(peripheral->description());
}

void StationLink::didConnect(bluetooth::CentralManager& central,
                             const std::shared_ptr<bluetooth::Peripheral>& peripheral) {
  if (!isOurs(*peripheral)) return;
  Console::print("BLE didConnect " + peripheral->description());
  central.stopScan();
  // Set before discovery, so the service callbacks reach the screen, which forwards them back
  // here.
  peripheral->delegate = peripheralDelegate_;
  peripheral->discoverServices(std::nullopt);
  Console::print(peripheral->description());
  // Commands may pass the connection check from here on, but writeCommand still returns until
  // characteristic_ is found.
  connected_ = true;
  if (auto o = observer()) o->stationConnectionChanged(true);
}

void StationLink::didFailToConnect(bluetooth::CentralManager&,
                                   const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                                   const std::optional<foundation::Error>&) {
  if (!isOurs(*peripheral)) return;
  Console::print("BLE didFailToConnect " + peripheral->description());
  // Not retried; a station found by the scan that goes on may take its place.
  attemptUnderWay_ = false;
  if (auto o = observer()) o->stationConnectionChanged(false);
}

void StationLink::didDisconnectPeripheral(bluetooth::CentralManager& central,
                                          const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                                          const std::optional<foundation::Error>&) {
  if (!isOurs(*peripheral)) return;
  Console::print("BLE didDisconnectPeripheral " + peripheral->description());
  Console::print("BLE Re-connect " + peripheral->description());
  // Commands with the connection check must not go to a dead link.
  connected_ = false;
  // Held keys stop before the reconnect is requested. attemptUnderWay_ stays set, so other
  // stations are still ignored while this one reconnects.
  if (auto o = observer()) o->stationLinkLost();
  central.connect(peripheral);
  if (auto o = observer()) o->stationConnectionChanged(false);
}

void StationLink::willRestoreState(bluetooth::CentralManager&,
                                   const std::map<std::string, std::string>&) {
  Console::print("BLE willRestoreState");
}

void StationLink::didDiscoverServices(bluetooth::Peripheral& peripheral,
                                      const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didDiscoverServices");
  if (error) Console::print("BLE " + error->message);
  // An error is only logged; the loop still walks whatever services are present.
  if (!peripheral.services()) return;
  for (const auto& service : *peripheral.services()) {
    Console::print(service->description());
    if (std::find(bleServiceUUID.begin(), bleServiceUUID.end(), service->uuid()) !=
        bleServiceUUID.end()) {
      peripheral.discoverCharacteristics(bleCharacteristicUUID, *service);
    }
  }
}

void StationLink::didDiscoverCharacteristicsFor(bluetooth::Peripheral& peripheral,
                                                bluetooth::Service& service,
                                                const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didDiscoverCharacteristicsFor " + service.description());
  if (error) Console::print("BLE " + error->message);
  if (!service.characteristics()) return;
  for (const auto& characteristic : *service.characteristics()) {
    Console::print(characteristic->description());
    // Every characteristic of a matching service is read once and subscribed to, not only the
    // command one.
    peripheral.readValue(*characteristic);
    // Only the first UUID in the list becomes the characteristic for commands and readings.
    if (characteristic->uuid() == bleCharacteristicUUID.front()) {
      characteristic_ = characteristic;
      // The observer sets the clock (in temperature mode) at once.
      if (auto o = observer()) o->stationCharacteristicFound();
    }
    if (!characteristic->isNotifying()) peripheral.setNotifyValue(true, *characteristic);
  }
}

void StationLink::didUpdateNotificationStateFor(bluetooth::Peripheral& peripheral,
                                                bluetooth::Characteristic& characteristic,
                                                const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  const std::string uuid = characteristic.uuid().uuidString();
  if (error) {
    Console::print("Notify Error - " + uuid);
    Console::print(error->message);
    return;
  }
  Console::print((characteristic.isNotifying() ? "isNotifying - " : "Notify Cancelled - ") + uuid);
}

void StationLink::didUpdateValueFor(bluetooth::Peripheral& peripheral,
                                    bluetooth::Characteristic& characteristic,
                                    const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didUpdateValueFor " + characteristic.description());
  // A refused value (one longer than any peer sends) leaves the old one in place: nothing new
  // to show.
  if (error) {
    Console::print("BLE " + error->message);
    return;
  }
  if (!characteristic.value()) return;
  if (characteristic.value()->size() > kMaximumReadingBytes) {
    Console::print("BLE reading of " + std::to_string(characteristic.value()->size()) +
                   " bytes refused (at most " + std::to_string(kMaximumReadingBytes) + ")");
    return;
  }
  const std::string text = stationText(*characteristic.value());
  Console::print(characteristic.uuid().uuidString() + " value = " + text);
  // Values of other characteristics are only logged.
  if (characteristic.uuid() != bleCharacteristicUUID.front()) return;
  const auto reading = stationReading(text, fahrenheit_);
  // Text that does not parse as a reading is dropped, leaving the screen unchanged.
  if (!reading) return;
  if (auto o = observer()) {
    o->stationReadingArrived(*reading);
    // A good reading ends the header's loading state that didDiscover started.
    o->stationSearching(false);
  }
}

void StationLink::didWriteValueFor(bluetooth::Peripheral& peripheral,
                                   bluetooth::Characteristic& characteristic,
                                   const std::optional<foundation::Error>&) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didWriteValueFor " + characteristic.description());
  if (characteristic.value()) {
    Console::print(characteristic.uuid().uuidString() +
                   " value = " + stationText(*characteristic.value()));
  }
}

void StationLink::writeCommand(std::string_view command) {
  // Needs only a peripheral and a characteristic, so this path ignores connected_ entirely.
  if (!peripheral_ || !characteristic_) return;
  const bluetooth::Bytes bytes(command.begin(), command.end());
  peripheral_->writeValue(bytes, *characteristic_, bluetooth::WriteType::withoutResponse);
}

void StationLink::sendCommand(std::string_view command) {
  if (!connected_) return;
  writeCommand(command);
}

void StationLink::sendTimeSync(std::string_view mode) {
  if (!connected_) return;
  const bool watch = mode == "W";
  // Watch mode sends 'W' in Celsius and 'E' in Fahrenheit; any other mode sends 'T' or 'F'.
  const char letter = watch ? (fahrenheit_ ? 'E' : 'W') : (fahrenheit_ ? 'F' : 'T');
  // Local wall-clock time counted as if it were UTC.
  const double now = foundation::MainLoop::main().now();
  const std::int64_t seconds =
      static_cast<std::int64_t>(std::trunc(now)) + foundation::TimeZoneInfo::secondsFromGMT(now);
  sendCommand(std::string(1, letter) + std::to_string(seconds));
}

}  // namespace corvane::app

/*
 * Builds the description strings of characteristics, services and peripherals, and turns a
 * peripheral's requests into calls on the central back end. Each request first checks, through the
 * weak back-link, that the service or characteristic belongs to this peripheral. It then sends
 * only while link() yields a live back end of a connected peripheral; otherwise it does nothing.
 * Back-end calls name the peripheral and its attributes by their string ids, and findService and
 * findCharacteristic search the discovered objects by such ids.
 */
#include "platform/bluetooth/Peripheral.h"

#include <cstdio>

#include "platform/foundation/Console.h"

namespace corvane::bluetooth {

namespace {

const char* stateName(PeripheralState state) {
  switch (state) {
    case PeripheralState::disconnected:
      return "disconnected";
    case PeripheralState::connecting:
      return "connecting";
    case PeripheralState::connected:
      return "connected";
  }
  // Reached only for a value outside the enumerators, which then prints as disconnected.
  return "disconnected";
}

// "{length = 9, bytes = 0x32352e362c3631}", with at most 20 bytes spelled out.
std::string bytesText(const Bytes& bytes) {
  std::string text = "{length = " + std::to_string(bytes.size()) + ", bytes = 0x";
  char hex[3];
  // Stops after 20 bytes: 25 bytes give 40 hex digits and then "...", while the length still says
  // 25.
  for (std::size_t i = 0; i < bytes.size() && i < 20; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    text += hex;
  }
  if (bytes.size() > 20) text += "...";
  return text + "}";
}

}  // namespace

std::string Characteristic::description() const {
  std::string text = "<Characteristic: uuid = " + uuid_.uuidString() + ", properties =";
  for (const auto& property : properties_) text += " " + property;
  // A characteristic whose value was never read prints "(null)" rather than an empty byte list.
  text += ", value = " + (value_ ? bytesText(*value_) : std::string("(null)"));
  text += std::string(", notifying = ") + (notifying_ ? "YES" : "NO") + ">";
  return text;
}

std::string Service::description() const {
  return "<Service: uuid = " + uuid_.uuidString() + ">";
}

std::string Peripheral::description() const {
  return "<Peripheral: identifier = " + id_ + ", name = " + name_.value_or("(null)") +
         ", state = " + stateName(state_) + ">";
}

std::shared_ptr<CentralBackend> Peripheral::link() const {
  // Both conditions must hold: a connected peripheral whose manager's back end has gone away also
  // gets nullptr.
  if (state_ != PeripheralState::connected) return nullptr;
  return backend_.lock();
}

bool Peripheral::owns(const Service& service) const {
  // A service whose peripheral has been released links to nothing, so it is refused as well.
  if (service.peripheral().get() == this) return true;
  foundation::Console::print("Bluetooth: refused a request for a service of another peripheral");
  return false;
}

bool Peripheral::owns(const Characteristic& characteristic) const {
  auto service = characteristic.service();
  // A characteristic whose service is gone has no owner and is refused.
  if (service && service->peripheral().get() == this) return true;
  foundation::Console::print(
      "Bluetooth: refused a request for a characteristic of another peripheral");
  return false;
}

std::shared_ptr<Service> Peripheral::findService(const std::string& id) const {
  if (!services_) return nullptr;
  for (const auto& service : *services_) {
    if (service->id_ == id) return service;
  }
  return nullptr;
}

std::shared_ptr<Characteristic> Peripheral::findCharacteristic(const std::string& id) const {
  if (!services_) return nullptr;
  for (const auto& service : *services_) {
    // Services whose characteristics are not yet discovered are skipped, and the first
    // characteristic with the id wins.
    if (!service->characteristics_) continue;
    for (const auto& characteristic : *service->characteristics_) {
      if (characteristic->id_ == id) return characteristic;
    }
  }
  return nullptr;
}

void Peripheral::discoverServices(const std::optional<std::vector<UUID>>& uuids) {
  if (auto backend = link()) backend->discoverServices(id_, uuids);
}

void Peripheral::discoverCharacteristics(const std::optional<std::vector<UUID>>& uuids,
                                         const Service& service) {
  // Ownership is checked before the connection, so a foreign service is reported on the console
  // even while disconnected.
  if (!owns(service)) return;
  if (auto backend = link()) backend->discoverCharacteristics(id_, service.id_, uuids);
}

void Peripheral::readValue(const Characteristic& characteristic) {
  if (!owns(characteristic)) return;
  if (auto backend = link()) backend->readValue(id_, characteristic.id_);
}

void Peripheral::setNotifyValue(bool enabled, const Characteristic& characteristic) {
  if (!owns(characteristic)) return;
  if (auto backend = link()) backend->setNotifyValue(id_, characteristic.id_, enabled);
}

void Peripheral::writeValue(const Bytes& value, const Characteristic& characteristic,
                            WriteType type) {
  if (!owns(characteristic)) return;
  if (auto backend = link()) backend->writeValue(id_, characteristic.id_, value, type);
}

}  // namespace corvane::bluetooth

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/Service.h"

namespace corvane::bluetooth {

class Peripheral;

// Hears a peripheral's answers, on the main loop. Held weakly by the peripheral.
class PeripheralDelegate {
 public:
  virtual ~PeripheralDelegate() = default;
  virtual void didDiscoverServices(Peripheral&, const std::optional<foundation::Error>&) {}
  virtual void didDiscoverCharacteristicsFor(Peripheral&, Service&,
                                             const std::optional<foundation::Error>&) {}
  virtual void didUpdateNotificationStateFor(Peripheral&, Characteristic&,
                                             const std::optional<foundation::Error>&) {}
  virtual void didUpdateValueFor(Peripheral&, Characteristic&,
                                 const std::optional<foundation::Error>&) {}
  virtual void didWriteValueFor(Peripheral&, Characteristic&,
                                const std::optional<foundation::Error>&) {}
};

enum class PeripheralState { disconnected, connecting, connected };

// A remote device found by a central manager. The manager makes one object per device and
// keeps it, so a device found twice is the same object.
//
// Requests go to the manager's back end; their answers come to `delegate` on the main loop.
// Requests are ignored while the peripheral is not connected (nothing is sent to a dead
// link), and a request naming a service or characteristic of another peripheral is refused
// with a console line. Once the manager is gone, requests do nothing. Main thread.
class Peripheral : public std::enable_shared_from_this<Peripheral> {
 public:
  std::weak_ptr<PeripheralDelegate> delegate;

  const std::string& identifier() const { return id_; }
  const std::optional<std::string>& name() const { return name_; }
  PeripheralState state() const { return state_; }
  // nullopt until services were discovered.
  const std::optional<std::vector<std::shared_ptr<Service>>>& services() const { return services_; }
  std::string description() const;

  // nullopt: every service or characteristic.
  void discoverServices(const std::optional<std::vector<UUID>>& uuids);
  void discoverCharacteristics(const std::optional<std::vector<UUID>>& uuids,
                               const Service& service);
  void readValue(const Characteristic& characteristic);
  void setNotifyValue(bool enabled, const Characteristic& characteristic);
  void writeValue(const Bytes& value, const Characteristic& characteristic, WriteType type);

 private:
  friend class CentralManager;
  Peripheral(std::string id, std::weak_ptr<CentralBackend> backend)
      : id_(std::move(id)), backend_(std::move(backend)) {}
  // The backend when the peripheral may send; nullptr otherwise.
  std::shared_ptr<CentralBackend> link() const;
  bool owns(const Service& service) const;
  bool owns(const Characteristic& characteristic) const;
  std::shared_ptr<Service> findService(const std::string& id) const;
  std::shared_ptr<Characteristic> findCharacteristic(const std::string& id) const;

  std::string id_;
  std::optional<std::string> name_;
  PeripheralState state_ = PeripheralState::disconnected;
  std::optional<std::vector<std::shared_ptr<Service>>> services_;
  std::weak_ptr<CentralBackend> backend_;
};

}  // namespace corvane::bluetooth

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/Characteristic.h"

namespace corvane::bluetooth {

class Peripheral;

// One service of a peripheral and, once discovered, its characteristics. The peripheral owns
// it; it links back to the peripheral weakly. Main thread.
class Service {
 public:
  const UUID& uuid() const { return uuid_; }
  // nullopt until the characteristics were discovered.
  const std::optional<std::vector<std::shared_ptr<Characteristic>>>& characteristics() const {
    return characteristics_;
  }
  std::shared_ptr<Peripheral> peripheral() const { return peripheral_.lock(); }
  std::string description() const;
  const std::string& identifier() const { return id_; }

 private:
  friend class CentralManager;
  friend class Peripheral;
  Service(std::string id, UUID uuid) : id_(std::move(id)), uuid_(std::move(uuid)) {}

  std::string id_;
  UUID uuid_;
  std::optional<std::vector<std::shared_ptr<Characteristic>>> characteristics_;
  std::weak_ptr<Peripheral> peripheral_;
};

}  // namespace corvane::bluetooth

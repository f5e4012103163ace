#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/CentralBackend.h"

namespace corvane::bluetooth {

class Service;

// One characteristic of a peripheral's service: its UUID, its properties, the last value read
// or notified and whether notifications are on. Made by the central manager; the service owns
// it and it links back to its service weakly. Main thread.
class Characteristic {
 public:
  const UUID& uuid() const { return uuid_; }
  const std::vector<std::string>& properties() const { return properties_; }
  const std::optional<Bytes>& value() const { return value_; }
  bool isNotifying() const { return notifying_; }
  // The service it belongs to; nullptr once that is gone.
  std::shared_ptr<Service> service() const { return service_.lock(); }
  // A printable line, as consoles show it.
  std::string description() const;
  // The back end's identifier (tests, diagnostics).
  const std::string& identifier() const { return id_; }

 private:
  friend class CentralManager;
  friend class Peripheral;
  Characteristic(std::string id, UUID uuid) : id_(std::move(id)), uuid_(std::move(uuid)) {}

  std::string id_;
  UUID uuid_;
  std::vector<std::string> properties_;
  std::optional<Bytes> value_;
  bool notifying_ = false;
  std::weak_ptr<Service> service_;
};

}  // namespace corvane::bluetooth

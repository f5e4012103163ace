/*
 * Turns a back end's events into state kept on Peripheral, Service and Characteristic objects and
 * into delegate callbacks. make() uses the given back end, else the factory set through
 * setBackendFactory, else a BlueZ back end on bluetoothBusAddress(), then start() subscribes
 * through a weak pointer. Each event is dispatched by type to an on() overload, and most overloads
 * first look the peripheral up in peripherals_ and drop the event unless its state fits:
 * connecting for connect results, connected for GATT results. Peripherals are created only by
 * discoveries during a scan, one object per identifier, so repeated discoveries hand out the same
 * object.
 */
#include "platform/bluetooth/CentralManager.h"

#include <mutex>
#include <string>
#include <utility>

#include "platform/bluetooth/BlueZCentralBackend.h"
#include "platform/bluetooth/DBusThread.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::bluetooth {

namespace {

// A name past the bound is no name a real peer gives: it is dropped, never shown or matched.
void boundName(std::optional<std::string>& name) {
  // A name of exactly kMaximumNameBytes bytes is kept; one byte more resets it to nullopt, so the
  // event carries no name rather than a cut one.
  if (name && name->size() > kMaximumNameBytes) name.reset();
}

// Guards the factory slot, which both setBackendFactory and makeBackend touch.
std::mutex gFactoryMutex;
CentralManager::BackendFactory& factory() {
  // A function-local static is built on first use, so a call made during static initialisation of
  // another file still finds it constructed.
  static CentralManager::BackendFactory current;
  return current;
}

}  // namespace

std::string_view stateText(ManagerState state) {
  switch (state) {
    case ManagerState::unknown:
      return "unknown";
    case ManagerState::resetting:
      return "resetting";
    case ManagerState::unsupported:
      return "unsupported";
    case ManagerState::unauthorized:
      return "unauthorized";
    case ManagerState::poweredOff:
      return "poweredOff";
    case ManagerState::poweredOn:
      return "poweredOn";
  }
  return "unknown";
}

void CentralManager::setBackendFactory(BackendFactory factory_) {
  std::lock_guard lock(gFactoryMutex);
  factory() = std::move(factory_);
}

std::shared_ptr<CentralBackend> CentralManager::makeBackend() {
  BackendFactory make;
  {
    std::lock_guard lock(gFactoryMutex);
    // The factory is copied under the lock and called outside it, so a factory that calls
    // setBackendFactory itself cannot deadlock on the non-recursive mutex.
    make = factory();
  }
  if (make) return make();
  // An empty factory, the default and the state after the registry reset below, falls back to
  // BlueZ.
  return std::make_shared<BlueZCentralBackend>(bluetoothBusAddress());
}

std::shared_ptr<CentralManager> CentralManager::make(std::weak_ptr<CentralManagerDelegate> delegate,
                                                     std::shared_ptr<CentralBackend> backend) {
  // The manager must be owned by a shared_ptr before start(), since start() takes
  // weak_from_this().
  std::shared_ptr<CentralManager> manager(
      new CentralManager(backend ? std::move(backend) : makeBackend()));
  // The delegate is set before start() so the first event, the current state, can reach it.
  manager->delegate = std::move(delegate);
  manager->start();
  return manager;
}

CentralManager::CentralManager(std::shared_ptr<CentralBackend> backend)
    : backend_(std::move(backend)) {}

void CentralManager::start() {
  std::weak_ptr<CentralManager> weak = weak_from_this();
  // The back end may be shared and outlive the manager; the weak capture neither keeps the manager
  // alive nor calls into a destroyed one.
  backend_->start([weak](BackendEvent event) {
    if (auto self = weak.lock()) self->handle(std::move(event));
  });
}

CentralManager::~CentralManager() {
  // A back end may be shared (tests keep theirs): let go of every link explicitly.
  if (scanning_) backend_->stopScan();
  for (const auto& [id, peripheral] : peripherals_) {
    if (peripheral->state_ != PeripheralState::disconnected) backend_->cancelConnection(id);
    // Callers may still hold these peripherals, so they are left showing no link.
    peripheral->state_ = PeripheralState::disconnected;
  }
}

void CentralManager::scanForPeripherals(const std::optional<std::vector<UUID>>& services,
                                        ScanOptions options) {
  // Ignored unless poweredOn; scanning_ then stays false and every Discovered event is dropped.
  if (state_ != ManagerState::poweredOn) return;
  scanning_ = true;
  // nullopt and an empty list both reach the back end as an empty list, meaning every service.
  backend_->startScan(services.value_or(std::vector<UUID>{}), options.allowDuplicates);
}

void CentralManager::stopScan() {
  if (!scanning_) return;
  scanning_ = false;
  backend_->stopScan();
}

void CentralManager::connect(const std::shared_ptr<Peripheral>& peripheral) {
  if (!peripheral || state_ != ManagerState::poweredOn) return;
  if (known(peripheral->id_) != peripheral) return;  // another manager's peripheral
  // A peripheral already connecting is sent connect again; only a connected one is skipped.
  if (peripheral->state_ == PeripheralState::connected) return;
  peripheral->state_ = PeripheralState::connecting;
  backend_->connect(peripheral->id_);
}

void CentralManager::cancelPeripheralConnection(const std::shared_ptr<Peripheral>& peripheral) {
  if (!peripheral || known(peripheral->id_) != peripheral) return;
  if (peripheral->state_ == PeripheralState::disconnected) return;
  // The state is left as it is; it becomes disconnected only when a Disconnected or ConnectFailed
  // event arrives.
  backend_->cancelConnection(peripheral->id_);
}

std::shared_ptr<Peripheral> CentralManager::known(const std::string& id) const {
  auto found = peripherals_.find(id);
  return found == peripherals_.end() ? nullptr : found->second;
}

std::shared_ptr<Peripheral> CentralManager::peripheralFor(const std::string& id) {
  // operator[] inserts an empty slot for a new identifier, which the next line fills.
  auto& slot = peripherals_[id];
  if (!slot) slot.reset(new Peripheral(id, backend_));
  return slot;
}

void CentralManager::handle(BackendEvent event) {
  // A delegate may release this manager from inside its callback.
  auto self = shared_from_this();
  std::visit([this](auto& e) { on(e); }, event);
}

void CentralManager::on(event::StateChanged& event) {
  state_ = event.state;
  if (state_ != ManagerState::poweredOn) {
    // The radio went away: scans end and links are gone, without callbacks of their own.
    scanning_ = false;
    // After this, Connected events for these peripherals fail the connecting check and
    // Disconnected events the disconnected check, so late results are dropped.
    for (auto& [id, peripheral] : peripherals_) peripheral->state_ = PeripheralState::disconnected;
  }
  if (auto d = delegate.lock()) d->didUpdateState(*this);
}

void CentralManager::on(event::Discovered& event) {
  // Discoveries still in flight after stopScan are dropped here.
  if (!scanning_) return;
  boundName(event.name);
  boundName(event.advertisement.localName);
  auto peripheral = peripheralFor(event.peripheral);
  // A discovery without a name keeps the name learned earlier.
  if (event.name) peripheral->name_ = event.name;
  if (auto d = delegate.lock()) d->didDiscover(*this, peripheral, event.advertisement, event.rssi);
}

void CentralManager::on(event::Connected& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connecting) return;
  peripheral->state_ = PeripheralState::connected;
  if (auto d = delegate.lock()) d->didConnect(*this, peripheral);
}

void CentralManager::on(event::ConnectFailed& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connecting) return;
  peripheral->state_ = PeripheralState::disconnected;
  if (auto d = delegate.lock()) d->didFailToConnect(*this, peripheral, event.error);
}

void CentralManager::on(event::Disconnected& event) {
  auto peripheral = known(event.peripheral);
  // A second Disconnected for the same link finds it already disconnected, so the delegate hears
  // of it once.
  if (!peripheral || peripheral->state_ == PeripheralState::disconnected) return;
  peripheral->state_ = PeripheralState::disconnected;
  if (auto d = delegate.lock()) d->didDisconnectPeripheral(*this, peripheral, event.error);
}

void CentralManager::on(event::ServicesDiscovered& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connected) return;
  if (!event.error) {
    // Services seen before keep their objects (and their characteristics).
    std::vector<std::shared_ptr<Service>> services;
    for (auto& record : event.services) {
      // Matched by identifier against the previous list; services missing from the new list drop
      // out of services_.
      auto service = peripheral->findService(record.id);
      if (!service) {
        service.reset(new Service(record.id, record.uuid));
        service->peripheral_ = peripheral;
      }
      services.push_back(std::move(service));
    }
    peripheral->services_ = std::move(services);
  }
  // The delegate is told even on error, with services_ left unchanged.
  if (auto d = peripheral->delegate.lock()) d->didDiscoverServices(*peripheral, event.error);
}

void CentralManager::on(event::CharacteristicsDiscovered& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connected) return;
  auto service = peripheral->findService(event.service);
  if (!service) return;
  if (!event.error) {
    std::vector<std::shared_ptr<Characteristic>> characteristics;
    for (auto& record : event.characteristics) {
      auto characteristic = peripheral->findCharacteristic(record.id);
      if (!characteristic) {
        characteristic.reset(new Characteristic(record.id, record.uuid));
        characteristic->service_ = service;
      }
      // Properties and the notifying flag are refreshed on existing objects too, not only on new
      // ones.
      characteristic->properties_ = record.properties;
      characteristic->notifying_ = record.notifying;
      characteristics.push_back(std::move(characteristic));
    }
    service->characteristics_ = std::move(characteristics);
  }
  if (auto d = peripheral->delegate.lock()) {
    d->didDiscoverCharacteristicsFor(*peripheral, *service, event.error);
  }
}

void CentralManager::on(event::ValueUpdated& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connected) return;
  auto characteristic = peripheral->findCharacteristic(event.characteristic);
  if (!characteristic) return;
  // Example: a value of kMaximumValueBytes + 1 bytes becomes an InvalidInput error, value_ keeps
  // its old contents, and the delegate still gets the callback with that error.
  if (!event.error && event.value.size() > kMaximumValueBytes) {
    event.error = foundation::makeError(foundation::ErrorKind::InvalidInput,
                                        "value of " + std::to_string(event.value.size()) +
                                            " bytes refused (at most " +
                                            std::to_string(kMaximumValueBytes) + ")");
    Bytes().swap(event.value);  // let it go now, not when the event does
  }
  if (!event.error) characteristic->value_ = std::move(event.value);
  if (auto d = peripheral->delegate.lock()) {
    d->didUpdateValueFor(*peripheral, *characteristic, event.error);
  }
}

void CentralManager::on(event::NotificationStateUpdated& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connected) return;
  auto characteristic = peripheral->findCharacteristic(event.characteristic);
  if (!characteristic) return;
  // On error the notifying flag keeps its previous value.
  if (!event.error) characteristic->notifying_ = event.notifying;
  if (auto d = peripheral->delegate.lock()) {
    d->didUpdateNotificationStateFor(*peripheral, *characteristic, event.error);
  }
}

void CentralManager::on(event::ValueWritten& event) {
  auto peripheral = known(event.peripheral);
  if (!peripheral || peripheral->state_ != PeripheralState::connected) return;
  auto characteristic = peripheral->findCharacteristic(event.characteristic);
  if (!characteristic) return;
  if (auto d = peripheral->delegate.lock()) {
    d->didWriteValueFor(*peripheral, *characteristic, event.error);
  }
}

void CentralManager::on(event::StateRestored& event) {
  // Passed on whatever the manager's state, with no peripheral lookup.
  if (auto d = delegate.lock()) d->willRestoreState(*this, event.state);
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kCentralManagerResetRegistered = foundation::SingletonRegistry::add(
    "CentralManager", [] { CentralManager::setBackendFactory({}); });
}  // namespace

}  // namespace corvane::bluetooth

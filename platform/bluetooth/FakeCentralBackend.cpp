/*
 * Keeps the scripted peripherals, pending connects and request logs for tests. Script methods
 * change that state, and the CentralBackend overrides log each request and answer it from that
 * state. Every answer goes through post, which queues the event on the main loop, so the sink
 * hears it on a later turn and never inside the call; before start sets the sink, events are
 * dropped. Requests for a peripheral that is unknown or not connected get no answer, except
 * connect, which reports NotFound.
 */
#include "platform/bluetooth/FakeCentralBackend.h"

#include <algorithm>

#include "platform/foundation/MainLoop.h"

namespace corvane::bluetooth {

namespace {

bool offersAny(const FakeCentralBackend::FakePeripheral& peripheral,
               const std::vector<UUID>& services) {
  // An empty list is a scan for any service, so every known peripheral passes.
  if (services.empty()) return true;
  return std::any_of(peripheral.services.begin(), peripheral.services.end(), [&](auto& service) {
    return std::find(services.begin(), services.end(), service.uuid) != services.end();
  });
}

bool wanted(const UUID& uuid, const std::optional<std::vector<UUID>>& filter) {
  // A nullopt filter accepts every UUID, but an empty vector accepts none.
  return !filter || std::find(filter->begin(), filter->end(), uuid) != filter->end();
}

}  // namespace

FakeCentralBackend::FakePeripheral FakeCentralBackend::station(std::string id,
                                                               std::optional<std::string> name,
                                                               std::string value) {
  FakePeripheral peripheral;
  peripheral.name = std::move(name);
  // For station("s1", ...) the service id is "s1/ffe0" and the characteristic id is
  // "s1/ffe0/ffe1"; id is moved into the peripheral only after these are built from it.
  FakeService service{id + "/ffe0", UUID("FFE0"), {}};
  service.characteristics.push_back(
      {id + "/ffe0/ffe1", UUID("FFE1"), Bytes(value.begin(), value.end())});
  peripheral.services.push_back(std::move(service));
  peripheral.id = std::move(id);
  return peripheral;
}

void FakeCentralBackend::post(BackendEvent event) {
  if (!sink_) return;
  // The sink is captured by value, so the queued call uses the sink that was set when the event
  // was posted.
  foundation::MainLoop::main().async(
      [sink = sink_, event = std::move(event)]() mutable { sink(std::move(event)); });
}

FakeCentralBackend::FakePeripheral* FakeCentralBackend::find(const std::string& id) {
  auto found = peripherals_.find(id);
  return found == peripherals_.end() ? nullptr : &found->second;
}

const FakeCentralBackend::FakePeripheral* FakeCentralBackend::peripheral(
    const std::string& id) const {
  auto found = peripherals_.find(id);
  return found == peripherals_.end() ? nullptr : &found->second;
}

FakeCentralBackend::FakeCharacteristic* FakeCentralBackend::findCharacteristic(
    const std::string& peripheral, const std::string& id) {
  auto* device = find(peripheral);
  if (!device) return nullptr;
  for (auto& service : device->services) {
    for (auto& characteristic : service.characteristics) {
      if (characteristic.id == id) return &characteristic;
    }
  }
  return nullptr;
}

void FakeCentralBackend::addPeripheral(FakePeripheral peripheral) {
  // The id is copied before the move empties the struct; adding an id that already exists replaces
  // that peripheral, connected flag included.
  auto id = peripheral.id;
  peripherals_[id] = std::move(peripheral);
}

void FakeCentralBackend::setState(ManagerState state) {
  state_ = state;
  // Leaving powered on ends the scan, drops pending connects and unlinks every peripheral, but
  // posts only StateChanged and no Disconnected events.
  if (state != ManagerState::poweredOn) {
    scanning_ = false;
    pending_.clear();
    for (auto& [id, peripheral] : peripherals_) peripheral.connected = false;
  }
  post(event::StateChanged{state});
}

bool FakeCentralBackend::advertise(const std::string& id) {
  auto* peripheral = find(id);
  if (!peripheral || !scanning_ || state_ != ManagerState::poweredOn) return false;
  // scans_ is not empty here because scanning_ is only set by startScan; the filter of the latest
  // scan decides.
  if (!offersAny(*peripheral, scans_.back().services)) return false;
  AdvertisementData advertisement;
  advertisement.localName = peripheral->name;
  for (auto& service : peripheral->services) advertisement.serviceUUIDs.push_back(service.uuid);
  post(event::Discovered{id, peripheral->name, advertisement, peripheral->rssi});
  return true;
}

bool FakeCentralBackend::acceptConnection(const std::string& id) {
  auto pending = std::find(pending_.begin(), pending_.end(), id);
  auto* peripheral = find(id);
  // Accepting needs both a pending connect and a scripted peripheral.
  if (pending == pending_.end() || !peripheral) return false;
  pending_.erase(pending);
  peripheral->connected = true;
  post(event::Connected{id});
  return true;
}

bool FakeCentralBackend::failConnection(const std::string& id, std::string message) {
  auto pending = std::find(pending_.begin(), pending_.end(), id);
  // Failing needs only a pending connect, so a connect to a peripheral that is no longer scripted
  // can still be failed.
  if (pending == pending_.end()) return false;
  pending_.erase(pending);
  post(event::ConnectFailed{id, foundation::makeError(foundation::ErrorKind::Network, message)});
  return true;
}

void FakeCentralBackend::dropLink(const std::string& id, std::string message) {
  auto* peripheral = find(id);
  if (!peripheral || !peripheral->connected) return;
  peripheral->connected = false;
  post(event::Disconnected{id, foundation::makeError(foundation::ErrorKind::Network, message)});
}

bool FakeCentralBackend::notify(const std::string& id, const UUID& uuid, Bytes value) {
  auto* peripheral = find(id);
  if (!peripheral || !peripheral->connected) return false;
  for (auto& service : peripheral->services) {
    for (auto& characteristic : service.characteristics) {
      if (characteristic.uuid != uuid) continue;
      // The value is stored even when notifications are off, so a later readValue returns it. Only
      // the first characteristic with this UUID, in service order, is touched.
      characteristic.value = value;
      if (!characteristic.notifying) return false;
      post(event::ValueUpdated{id, characteristic.id, std::move(value), std::nullopt});
      return true;
    }
  }
  return false;
}

bool FakeCentralBackend::notify(const std::string& id, const UUID& uuid, std::string_view text) {
  return notify(id, uuid, Bytes(text.begin(), text.end()));
}

void FakeCentralBackend::restoreState(std::map<std::string, std::string> state) {
  post(event::StateRestored{std::move(state)});
}

std::vector<std::string> FakeCentralBackend::writtenTexts(const std::string& peripheral) const {
  std::vector<std::string> texts;
  for (const auto& write : writes_) {
    if (write.peripheral == peripheral) texts.push_back(write.text());
  }
  return texts;
}

// --- CentralBackend ---

void FakeCentralBackend::start(Sink sink) {
  sink_ = std::move(sink);
  // The manager learns the current state, powered on by default, on the next turn.
  post(event::StateChanged{state_});
}

void FakeCentralBackend::startScan(const std::vector<UUID>& services, bool allowDuplicates) {
  scans_.push_back({services, allowDuplicates});
  // A scan asked for while not powered on is logged but never reports anything.
  scanning_ = state_ == ManagerState::poweredOn;
}

void FakeCentralBackend::stopScan() {
  ++stopScans_;
  scanning_ = false;
}

void FakeCentralBackend::connect(const std::string& id) {
  connects_.push_back(id);
  if (!find(id)) {
    post(event::ConnectFailed{
        id, foundation::makeError(foundation::ErrorKind::NotFound, "no such peripheral")});
    return;
  }
  // A repeated connect is logged each time but leaves a single pending entry.
  if (std::find(pending_.begin(), pending_.end(), id) == pending_.end()) pending_.push_back(id);
  if (acceptsConnections_) {
    // The deferred accept runs only if the connect is still pending by then; a cancel in between
    // makes it return false.
    foundation::MainLoop::main().async([this, id] { acceptConnection(id); });
  }
}

void FakeCentralBackend::cancelConnection(const std::string& id) {
  cancels_.push_back(id);
  // A cancel clears any pending connect; Disconnected, with no error, follows only when a link was
  // up.
  pending_.erase(std::remove(pending_.begin(), pending_.end(), id), pending_.end());
  if (auto* peripheral = find(id); peripheral && peripheral->connected) {
    peripheral->connected = false;
    post(event::Disconnected{id, std::nullopt});
  }
}

void FakeCentralBackend::discoverServices(const std::string& id,
                                          const std::optional<std::vector<UUID>>& filter) {
  auto* peripheral = find(id);
  if (!peripheral || !peripheral->connected) return;
  std::vector<ServiceRecord> records;
  for (auto& service : peripheral->services) {
    if (wanted(service.uuid, filter)) records.push_back({service.id, service.uuid});
  }
  post(event::ServicesDiscovered{id, std::move(records), std::nullopt});
}

void FakeCentralBackend::discoverCharacteristics(const std::string& id,
                                                 const std::string& serviceId,
                                                 const std::optional<std::vector<UUID>>& filter) {
  auto* peripheral = find(id);
  if (!peripheral || !peripheral->connected) return;
  for (auto& service : peripheral->services) {
    if (service.id != serviceId) continue;
    std::vector<CharacteristicRecord> records;
    for (auto& c : service.characteristics) {
      if (wanted(c.uuid, filter)) records.push_back({c.id, c.uuid, c.properties, c.notifying});
    }
    post(event::CharacteristicsDiscovered{id, serviceId, std::move(records), std::nullopt});
    // An unknown service id gets no answer.
    return;
  }
}

void FakeCentralBackend::readValue(const std::string& id, const std::string& characteristicId) {
  // Logged before any check, so reads of unknown characteristics still count.
  reads_.push_back(characteristicId);
  auto* characteristic = findCharacteristic(id, characteristicId);
  // find(id) cannot be null here because findCharacteristic already found the peripheral.
  if (!characteristic || !find(id)->connected) return;
  post(event::ValueUpdated{id, characteristicId, characteristic->value, std::nullopt});
}

void FakeCentralBackend::setNotifyValue(const std::string& id, const std::string& characteristicId,
                                        bool enabled) {
  auto* characteristic = findCharacteristic(id, characteristicId);
  if (!characteristic || !find(id)->connected) return;
  characteristic->notifying = enabled;
  post(event::NotificationStateUpdated{id, characteristicId, enabled, std::nullopt});
}

void FakeCentralBackend::writeValue(const std::string& id, const std::string& characteristicId,
                                    const Bytes& value, WriteType type) {
  // Writes are logged whether or not the peripheral is known or connected, and the stored value is
  // not changed.
  writes_.push_back({id, characteristicId, value, type});
  // Only a write with response is confirmed, with ValueWritten.
  if (type == WriteType::withResponse) {
    post(event::ValueWritten{id, characteristicId, std::nullopt});
  }
}

}  // namespace corvane::bluetooth

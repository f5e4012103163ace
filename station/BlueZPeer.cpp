/*
 * Publishes on D-Bus the objects that a BlueZ client expects, so that clients talk to simulated
 * stations as if they were radio devices. The object is an adapter at /org/bluez/hci0, with
 * discovery sessions tracked per caller's bus name. StartDiscovery brings one device object per
 * station; Connect on a device later adds a GATT service and one characteristic. A
 * NameOwnerChanged watch ends the sessions of clients that leave the bus. Work that a radio would
 * finish later (showing devices, resolving services) is posted to the D-Bus thread. Each station
 * is addressed by its index, both in the callbacks (linkChanged, written, notifyChanged) and in
 * setValue() and dropLink().
 */
#include "station/BlueZPeer.h"

#include <sdbus-c++/sdbus-c++.h>
#include <algorithm>
#include <map>

#include "platform/bluetooth/DBusThread.h"

namespace corvane::station {

namespace {

constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kService = "org.bluez.GattService1";
constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";
// Device paths are built under this adapter path.
constexpr const char* kAdapterPath = "/org/bluez/hci0";
constexpr const char* kServiceUUID = "0000ffe0-0000-1000-8000-00805f9b34fb";
constexpr const char* kCharacteristicUUID = "0000ffe1-0000-1000-8000-00805f9b34fb";

using Options = std::map<std::string, sdbus::Variant>;

// Thrown from a method handler, the sdbus::Error goes back to the caller as a D-Bus error reply
// with a BlueZ-style name.
[[noreturn]] void fail(const char* name, const char* message) {
  throw sdbus::Error(std::string("org.bluez.Error.") + name, message);
}

}  // namespace

// One station's state. The three objects are null until they are published. value holds the bytes
// last given to setValue(), and it is empty until then.
struct BlueZPeer::Device {
  Station station;
  std::unique_ptr<sdbus::IObject> object;
  std::unique_ptr<sdbus::IObject> service;
  std::unique_ptr<sdbus::IObject> characteristic;
  bool connected = false;
  bool servicesResolved = false;
  bool notifying = false;
  std::vector<std::uint8_t> value;
};

// Example: address "AA:BB:CC:DD:EE:FF" gives "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"; the adapter
// path has no colons for the replace to touch.
std::string BlueZPeer::devicePath(const Station& station) {
  std::string path = std::string(kAdapterPath) + "/dev_" + station.address;
  std::replace(path.begin(), path.end(), ':', '_');
  return path;
}

// Each Device sits behind a unique_ptr, so the raw Device pointers captured by the D-Bus handlers
// keep their address.
BlueZPeer::BlueZPeer(bluetooth::DBusThread& thread, std::vector<Station> stations,
                     Callbacks callbacks)
    : thread_(thread), callbacks_(std::move(callbacks)) {
  for (auto& station : stations) {
    auto device = std::make_unique<Device>();
    device->station = std::move(station);
    devices_.push_back(std::move(device));
  }
  // The object manager at the root carries the InterfacesAdded and InterfacesRemoved signals
  // emitted below, and lets clients list every object.
  thread_.connection()->addObjectManager("/", sdbus::floating_slot);
  publishAdapter();
  // A client that leaves the bus ends its discovery, as with BlueZ.
  clientWatch_ = thread_.connection()->addMatch(
      "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
      "member='NameOwnerChanged'",
      [this](sdbus::Message& message) {
        std::string name, oldOwner, newOwner;
        message >> name >> oldOwner >> newOwner;
        // Only a name that has left the bus (empty new owner) and held a session matters.
        if (!newOwner.empty() || !discoverySessions_.erase(name)) return;
        // Discovering changes only when the last session goes.
        if (discoverySessions_.empty()) {
          adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
        }
      });
}

// The watch goes first so that its callback cannot touch the adapter during teardown; children are
// released before their parents, and the adapter last.
BlueZPeer::~BlueZPeer() {
  clientWatch_.reset();
  for (auto& device : devices_) {
    device->characteristic.reset();
    device->service.reset();
    device->object.reset();
  }
  adapter_.reset();
}

void BlueZPeer::publishAdapter() {
  adapter_ = sdbus::createObject(*thread_.connection(), kAdapterPath);
  auto& a = *adapter_;
  // The unique bus name of the client whose call is being handled, or empty outside a call.
  auto sender = [&a] {
    const auto* message = a.getCurrentlyProcessedMessage();
    return message ? message->getSender() : std::string();
  };
  a.registerMethod("SetDiscoveryFilter")
      .onInterface(kAdapter)
      .implementedAs([](const Options& filter) {
        // Only the keys are checked and the values are ignored; any unknown key fails with
        // InvalidArguments.
        for (const auto& [key, value] : filter) {
          if (key != "UUIDs" && key != "RSSI" && key != "Pathloss" && key != "Transport" &&
              key != "DuplicateData" && key != "Discoverable" && key != "Pattern") {
            fail("InvalidArguments", "unknown filter key");
          }
        }
      });
  a.registerMethod("StartDiscovery").onInterface(kAdapter).implementedAs([this, sender] {
    // Each client holds at most one session, so a second StartDiscovery from the same sender fails
    // with InProgress.
    if (!discoverySessions_.insert(sender()).second)
      fail("InProgress", "Operation already in progress");
    // Discovering is signalled only on the change from zero sessions to one.
    if (discoverySessions_.size() == 1)
      adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
    // Devices show up a moment after discovery starts, as advertisements come in.
    thread_.post([this] { showDevices(); });
  });
  a.registerMethod("StopDiscovery").onInterface(kAdapter).implementedAs([this, sender] {
    // A client that has no session of its own cannot stop anyone else's.
    if (!discoverySessions_.erase(sender())) fail("Failed", "No discovery started");
    if (discoverySessions_.empty())
      adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
  });
  a.registerProperty("Address").onInterface(kAdapter).withGetter(
      [] { return std::string("C0:44:57:00:00:00"); });
  a.registerProperty("AddressType").onInterface(kAdapter).withGetter([] {
    return std::string("public");
  });
  a.registerProperty("Name").onInterface(kAdapter).withGetter(
      [] { return std::string("corvane-station"); });
  a.registerProperty("Alias").onInterface(kAdapter).withGetter(
      [] { return std::string("corvane-station"); });
  a.registerProperty("Powered").onInterface(kAdapter).withGetter([] { return true; });
  // Derived from the session set and not stored, so it cannot disagree with it.
  a.registerProperty("Discovering").onInterface(kAdapter).withGetter([this] {
    return !discoverySessions_.empty();
  });
  a.registerProperty("UUIDs").onInterface(kAdapter).withGetter(
      [] { return std::vector<std::string>{}; });
  a.finishRegistration();
}

void BlueZPeer::showDevices() {
  // The call was posted, so it may run after the connection has gone.
  if (!thread_.connection()) return;  // the bus went away since this was asked for
  // The index i is captured as the station number for the callbacks and for RSSI.
  for (int i = 0; i < static_cast<int>(devices_.size()); ++i) {
    auto& d = *devices_[i];
    // On later discoveries the device is not published again; only RSSI is re-announced.
    if (d.object) {
      // Seen again: a fresh signal strength.
      d.object->emitPropertiesChangedSignal(kDevice, {"RSSI"});
      continue;
    }
    d.object = sdbus::createObject(*thread_.connection(), devicePath(d.station));
    auto& o = *d.object;
    Device* device = &d;
    o.registerMethod("Connect").onInterface(kDevice).implementedAs([this, i, device] {
      // A repeated Connect returns without error and without resolving services again.
      if (device->connected) return;
      setLink(i, true);
      // GATT discovery ends after Connect has returned, as on a radio.
      thread_.post([this, i] { resolveServices(i); });
    });
    o.registerMethod("Disconnect").onInterface(kDevice).implementedAs([this, i, device] {
      // Disconnect on an unconnected device fails with NotConnected.
      if (!device->connected) fail("NotConnected", "Not Connected");
      dropLink(i);
    });
    o.registerProperty("Address").onInterface(kDevice).withGetter(
        [device] { return device->station.address; });
    o.registerProperty("AddressType").onInterface(kDevice).withGetter([] {
      return std::string("public");
    });
    o.registerProperty("Name").onInterface(kDevice).withGetter(
        [device] { return device->station.name; });
    o.registerProperty("Alias").onInterface(kDevice).withGetter(
        [device] { return device->station.name; });
    o.registerProperty("UUIDs").onInterface(kDevice).withGetter(
        [] { return std::vector<std::string>{kServiceUUID}; });
    o.registerProperty("RSSI").onInterface(kDevice).withGetter(
        [i] { return static_cast<std::int16_t>(-48 - 9 * i); });
    o.registerProperty("Connected").onInterface(kDevice).withGetter([device] {
      return device->connected;
    });
    o.registerProperty("ServicesResolved").onInterface(kDevice).withGetter([device] {
      return device->servicesResolved;
    });
    o.registerProperty("Paired").onInterface(kDevice).withGetter([] { return false; });
    o.registerProperty("Trusted").onInterface(kDevice).withGetter([] { return false; });
    o.registerProperty("Adapter").onInterface(kDevice).withGetter(
        [] { return sdbus::ObjectPath(kAdapterPath); });
    o.finishRegistration();
    // InterfacesAdded is the way a discovering client learns of the device.
    o.emitInterfacesAddedSignal({kDevice});
  }
}

void BlueZPeer::setLink(int station, bool connected) {
  auto& d = *devices_[station];
  d.connected = connected;
  // servicesResolved is cleared on disconnect so that one signal carries both flags.
  if (!connected) d.servicesResolved = false;
  // Both flags in one signal, as BlueZ sends them on a disconnect.
  d.object->emitPropertiesChangedSignal(kDevice, {"Connected", "ServicesResolved"});
  // The callback runs after the signal has been emitted.
  if (callbacks_.linkChanged) callbacks_.linkChanged(station, connected);
}

void BlueZPeer::resolveServices(int station) {
  auto& d = *devices_[station];
  // Nothing is done if the device disconnected before this posted call ran, is already resolved,
  // or the bus has gone.
  if (!d.connected || d.service || !thread_.connection()) return;
  const std::string servicePath = devicePath(d.station) + "/service0010";
  const std::string characteristicPath = servicePath + "/char0011";
  Device* device = &d;

  d.service = sdbus::createObject(*thread_.connection(), servicePath);
  d.service->registerProperty("UUID").onInterface(kService).withGetter(
      [] { return std::string(kServiceUUID); });
  d.service->registerProperty("Primary").onInterface(kService).withGetter([] { return true; });
  d.service->registerProperty("Device").onInterface(kService).withGetter(
      [device] { return sdbus::ObjectPath(devicePath(device->station)); });
  d.service->registerProperty("Includes").onInterface(kService).withGetter([] {
    return std::vector<sdbus::ObjectPath>{};
  });
  d.service->finishRegistration();
  d.service->emitInterfacesAddedSignal({kService});

  d.characteristic = sdbus::createObject(*thread_.connection(), characteristicPath);
  auto& c = *d.characteristic;
  c.registerMethod("ReadValue")
      .onInterface(kCharacteristic)
      .implementedAs([device](const Options&) {
        // Reads fail while disconnected and return the bytes last set, which may be empty.
        if (!device->connected) fail("Failed", "Not connected");
        return device->value;
      });
  c.registerMethod("WriteValue")
      .onInterface(kCharacteristic)
      .implementedAs(
          [this, station, device](const std::vector<std::uint8_t>& value, const Options&) {
            if (!device->connected) fail("Failed", "Not connected");
            // The written bytes go to the callback with the station index; they do not change
            // value.
            if (callbacks_.written) callbacks_.written(station, value);
          });
  c.registerMethod("StartNotify")
      .onInterface(kCharacteristic)
      .implementedAs([this, station, device] {
        if (!device->connected) fail("Failed", "Not connected");
        // A second StartNotify does nothing and calls no callback.
        if (device->notifying) return;
        device->notifying = true;
        device->characteristic->emitPropertiesChangedSignal(kCharacteristic, {"Notifying"});
        if (callbacks_.notifyChanged) callbacks_.notifyChanged(station, true);
      });
  c.registerMethod("StopNotify")
      .onInterface(kCharacteristic)
      .implementedAs([this, station, device] {
        // StopNotify needs an active session, but not a connection.
        if (!device->notifying) fail("Failed", "No notify session started");
        device->notifying = false;
        device->characteristic->emitPropertiesChangedSignal(kCharacteristic, {"Notifying"});
        if (callbacks_.notifyChanged) callbacks_.notifyChanged(station, false);
      });
  c.registerProperty("UUID").onInterface(kCharacteristic).withGetter([] {
    return std::string(kCharacteristicUUID);
  });
  c.registerProperty("Service").onInterface(kCharacteristic).withGetter([servicePath] {
    return sdbus::ObjectPath(servicePath);
  });
  c.registerProperty("Value").onInterface(kCharacteristic).withGetter([device] {
    return device->value;
  });
  c.registerProperty("Notifying").onInterface(kCharacteristic).withGetter([device] {
    return device->notifying;
  });
  c.registerProperty("Flags").onInterface(kCharacteristic).withGetter([] {
    return std::vector<std::string>{"read", "write-without-response", "write", "notify"};
  });
  c.finishRegistration();
  c.emitInterfacesAddedSignal({kCharacteristic});

  // The flag turns true only after both objects are published, so a client that sees it can find
  // the characteristic.
  d.servicesResolved = true;
  d.object->emitPropertiesChangedSignal(kDevice, {"ServicesResolved"});
}

void BlueZPeer::removeServices(int station) {
  auto& d = *devices_[station];
  // The notify callback reports the end of a session before the objects disappear.
  if (d.notifying && callbacks_.notifyChanged) callbacks_.notifyChanged(station, false);
  d.notifying = false;
  if (d.characteristic) {
    // InterfacesRemoved must be emitted while the object still exists, hence before reset.
    d.characteristic->emitInterfacesRemovedSignal({kCharacteristic});
    d.characteristic.reset();
  }
  if (d.service) {
    d.service->emitInterfacesRemovedSignal({kService});
    d.service.reset();
  }
}

void BlueZPeer::setValue(int station, std::vector<std::uint8_t> value) {
  // An index outside the station list is ignored.
  if (station < 0 || station >= static_cast<int>(devices_.size())) return;
  auto& d = *devices_[station];
  d.value = std::move(value);
  // The value is always stored, but a change is signalled only to a connected, notifying client
  // with a published characteristic.
  if (d.connected && d.notifying && d.characteristic) {
    d.characteristic->emitPropertiesChangedSignal(kCharacteristic, {"Value"});
  }
}

void BlueZPeer::dropLink(int station) {
  if (station < 0 || station >= static_cast<int>(devices_.size())) return;
  auto& d = *devices_[station];
  // A station that is already disconnected is left alone, so no callbacks fire twice.
  if (!d.connected) return;
  // The link change is signalled and reported first, then the service objects are removed.
  setLink(station, false);
  removeServices(station);
}

}  // namespace corvane::station

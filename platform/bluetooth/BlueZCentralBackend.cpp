/*
 * Drives BlueZ over D-Bus for a Bluetooth central. Each public method on the main thread posts its
 * request to the DBusThread through onBus(). There a Worker keeps a cache of adapters, devices,
 * GATT services and characteristics, fed by GetManagedObjects and signals, and makes asynchronous
 * calls through per-path proxies. Results return as BackendEvents queued on the main loop for the
 * sink given to start(). Each request and bus call holds an OutsideWork note so a virtual-time
 * loop waits; connects, service resolution and new scans hold longer notes. start() must come
 * first, as it sets the sink and subscribes.
 */
#include "platform/bluetooth/BlueZCentralBackend.h"

#include <sdbus-c++/sdbus-c++.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>

#include "platform/bluetooth/DBusThread.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::bluetooth {

namespace {

// The service name and interface names as BlueZ and D-Bus publish them; the cache dispatches on
// these strings.
constexpr const char* kBlueZ = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kService = "org.bluez.GattService1";
constexpr const char* kCharacteristic = "org.bluez.GattCharacteristic1";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

// A connect waits for the radio, not for a bus timeout: BlueZ ends a hopeless attempt itself.
constexpr auto kConnectTimeout = std::chrono::hours(1);

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;

// Gives nothing both when the key is missing and when its variant holds another type, which is
// checked before get<T>(), so a mistyped property reads as absent.
template <class T>
std::optional<T> property(const Properties& properties, const char* key) {
  auto found = properties.find(key);
  if (found == properties.end() || !found->second.containsValueOfType<T>()) return std::nullopt;
  return found->second.get<T>();
}

// Maps a D-Bus error name to an ErrorKind, defaulting to Unavailable; the text is the name plus ":
// " and the message when there is one, so a bare NoReply gives Timeout with text
// "org.freedesktop.DBus.Error.NoReply".
foundation::Error errorFrom(const sdbus::Error& error) {
  using foundation::ErrorKind;
  const auto& name = error.getName();
  ErrorKind kind = ErrorKind::Unavailable;
  if (name == "org.freedesktop.DBus.Error.NoReply") kind = ErrorKind::Timeout;
  if (name == "org.freedesktop.DBus.Error.AccessDenied" ||
      name == "org.bluez.Error.NotAuthorized" || name == "org.bluez.Error.NotPermitted") {
    kind = ErrorKind::Refused;
  }
  if (name == "org.freedesktop.DBus.Error.UnknownObject") kind = ErrorKind::NotFound;
  std::string text = name;
  if (!error.getMessage().empty()) text += ": " + error.getMessage();
  return foundation::makeError(kind, text);
}

// Narrower than the Refused set in errorFrom: NotPermitted is left out, so only these two names
// make the state unauthorized.
bool isAccessError(const sdbus::Error& error) {
  return error.getName() == "org.freedesktop.DBus.Error.AccessDenied" ||
         error.getName() == "org.bluez.Error.NotAuthorized";
}

std::optional<UUID> uuidOf(const std::string& text) {
  return UUID::parse(text);
}

bool contains(const std::vector<UUID>& list, const UUID& uuid) {
  return std::find(list.begin(), list.end(), uuid) != list.end();
}

// A note that work on the bus is under way, for a loop on a virtual clock to wait for (see
// foundation::OutsideWork). Shared so that a reply handler (a copyable function) can hold it:
// it ends when the handler has run and is let go, or when the call is dropped with its proxy.
using InFlight = std::shared_ptr<foundation::OutsideWork>;

// The note begins at once, so the work counts as pending from the moment the handler that holds it
// is made.
InFlight inFlight() {
  return std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
}

}  // namespace

// Everything on the bus thread: the object cache, the requests in flight, the proxies.
class BlueZCentralBackend::Worker {
 public:
  Worker(DBusThread& thread, double discoveryWaitSeconds)
      : thread_(thread), discoveryWaitSeconds_(discoveryWaitSeconds) {}

  void start(Sink sink);
  void shutdown();
  void startScan(std::vector<UUID> services, bool allowDuplicates);
  void stopScan();
  void connect(const std::string& path);
  void cancelConnection(const std::string& path);
  void discoverServices(const std::string& path, std::optional<std::vector<UUID>> filter);
  void discoverCharacteristics(const std::string& path, const std::string& service,
                               std::optional<std::vector<UUID>> filter);
  void readValue(const std::string& path, const std::string& characteristic);
  void setNotifyValue(const std::string& path, const std::string& characteristic, bool enabled);
  void writeValue(const std::string& path, const std::string& characteristic, Bytes value,
                  WriteType type);

 private:
  // Our view of a link, separate from BlueZ's Connected flag: connecting lasts from connect()
  // until both the Connect reply and Connected turning true are in.
  enum class Link { none, connecting, connected };
  struct Device {
    std::string adapter;
    std::optional<std::string> name;
    std::vector<UUID> uuids;
    std::optional<std::int16_t> rssi;
    bool connected = false;
    bool servicesResolved = false;
    // Ours:
    Link link = Link::none;
    std::uint64_t attempt = 0;  // the connect call that counts
    // Set when Connect replied without error; Connected turning true completes the link only after
    // this.
    bool connectReturned = false;
    bool reported = false;  // this scan
    // The name at the last Discovered report; a changed name lets the device be reported again
    // even without duplicates.
    std::optional<std::string> reportedName;
    // Filters of discoverServices calls waiting for ServicesResolved, each answered with its own
    // event.
    std::vector<std::optional<std::vector<UUID>>> pendingServiceRequests;
    // Outside work of the main loop: a connect until it is reported or dropped, service
    // requests until they are answered or dropped.
    foundation::OutsideWork connecting;
    foundation::OutsideWork resolving;
  };
  // device is the path of the owning device; uuid stays empty when the UUID text does not parse.
  struct GattService {
    std::string device;
    std::optional<UUID> uuid;
  };
  struct GattCharacteristic {
    std::string service;
    std::optional<UUID> uuid;
    std::vector<std::string> flags;
    bool notifying = false;
    bool notifySession = false;  // we asked for notifications
  };

  void post(BackendEvent event);
  sdbus::IProxy& proxy(const std::string& path);
  void subscribe();
  void askOwner();
  void load();
  void forget();
  void apply(const std::string& path, const Interfaces& interfaces);
  void applyDevice(const std::string& path, const Properties& changed,
                   const std::vector<std::string>& invalidated);
  void removeObject(const std::string& path, const std::vector<std::string>& interfaces);
  void onInterfacesAdded(sdbus::Message& message);
  void onInterfacesRemoved(sdbus::Message& message);
  void onPropertiesChanged(sdbus::Message& message);
  void onNameOwnerChanged(sdbus::Message& message);
  void chooseAdapter();
  void updateState();
  void beginDiscovery();
  void maybeReport(const std::string& path);
  void answerServices(const std::string& path, const std::optional<std::vector<UUID>>& filter);
  void dropLinks();
  Device* device(const std::string& path);
  std::string deviceOf(const std::string& characteristic) const;

  DBusThread& thread_;
  Sink sink_;
  bool stopped_ = false;
  std::optional<sdbus::Error> loadError_;
  std::string owner_;                     // unique name of org.bluez's owner; empty when none
  std::map<std::string, bool> adapters_;  // path -> Powered
  // The adapter in use; empty until chooseAdapter picks one.
  std::string adapter_;
  std::map<std::string, Device> devices_;
  std::map<std::string, GattService> services_;
  std::map<std::string, GattCharacteristic> characteristics_;
  // The last state posted; empty before the first, so the first updateState always posts.
  std::optional<ManagerState> reportedState_;
  // The caller wants a scan; discovering_ says a StartDiscovery of ours is taken to be running.
  bool wantScan_ = false;
  bool discovering_ = false;
  std::vector<UUID> scanServices_;
  bool allowDuplicates_ = false;
  // A new scan is outside work until it reports a peripheral, for discoveryWaitSeconds_ of
  // real time at most: a run on virtual time gives the radio that long to find something.
  double discoveryWaitSeconds_;
  foundation::OutsideWork discoveryWait_;
  // Bumped by each startScan so the timer of an earlier scan does not end a later scan's wait.
  std::uint64_t scanGeneration_ = 0;
  // One proxy per object path, made on demand by proxy().
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
  std::vector<sdbus::Slot> matches_;
};

// The sink is copied into the queued task so it runs on the main thread; nothing is posted before
// start() set a sink or after shutdown().
void BlueZCentralBackend::Worker::post(BackendEvent event) {
  if (!sink_ || stopped_) return;
  foundation::MainLoop::main().async(
      [sink = sink_, event = std::move(event)]() mutable { sink(std::move(event)); });
}

// The bus driver's own path goes to org.freedesktop.DBus, every other path to BlueZ; the reference
// stays valid until the map entry is erased.
sdbus::IProxy& BlueZCentralBackend::Worker::proxy(const std::string& path) {
  auto& slot = proxies_[path];
  if (!slot) {
    const bool busDriver = path == "/org/freedesktop/DBus";
    slot = sdbus::createProxy(*thread_.connection(), busDriver ? "org.freedesktop.DBus" : kBlueZ,
                              path);
  }
  return *slot;
}

BlueZCentralBackend::Worker::Device* BlueZCentralBackend::Worker::device(const std::string& path) {
  auto found = devices_.find(path);
  return found == devices_.end() ? nullptr : &found->second;
}

// Follows characteristic to service to device; an empty string when either step is missing from
// the cache.
std::string BlueZCentralBackend::Worker::deviceOf(const std::string& characteristic) const {
  auto c = characteristics_.find(characteristic);
  if (c == characteristics_.end()) return {};
  auto s = services_.find(c->second.service);
  return s == services_.end() ? std::string() : s->second.device;
}

// --- start, subscriptions and the cache ---

void BlueZCentralBackend::Worker::start(Sink sink) {
  sink_ = std::move(sink);
  // Without a connection there is nothing to subscribe to; updateState reports unauthorized or
  // unsupported from the open error.
  if (!thread_.connection()) {
    updateState();
    return;
  }
  // When the bus closes, the cache is emptied and the state worked out again.
  thread_.setClosedHandler([this] {
    forget();
    updateState();
  });
  // A failed subscription is kept as loadError_, so updateState can tell an access error from
  // plain unavailability.
  try {
    subscribe();
  } catch (const sdbus::Error& error) {
    loadError_ = error;
    updateState();
    return;
  }
  askOwner();
}

void BlueZCentralBackend::Worker::subscribe() {
  auto& bus = *thread_.connection();
  // No sender in the rules: a rule naming a well-known name is only checked by the bus
  // daemon, so each handler compares the sender with org.bluez's owner itself.
  matches_.push_back(
      bus.addMatch("type='signal',interface='org.freedesktop.DBus.ObjectManager',path='/'",
                   [this](sdbus::Message& message) {
                     // One match covers both ObjectManager signals; the member name picks the
                     // handler.
                     if (message.getMemberName() == "InterfacesAdded") onInterfacesAdded(message);
                     if (message.getMemberName() == "InterfacesRemoved")
                       onInterfacesRemoved(message);
                   }));
  matches_.push_back(bus.addMatch(
      "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
      "path_namespace='/org/bluez'",
      [this](sdbus::Message& message) { onPropertiesChanged(message); }));
  // This rule names the bus driver as sender, which the bus checks itself, and arg0 limits it to
  // changes of org.bluez.
  matches_.push_back(
      bus.addMatch("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                   "member='NameOwnerChanged',arg0='org.bluez'",
                   [this](sdbus::Message& message) { onNameOwnerChanged(message); }));
}

// The unique name found here is what the signal handlers compare senders with; load() runs only
// once it is known.
void BlueZCentralBackend::Worker::askOwner() {
  proxy("/org/freedesktop/DBus")
      .callMethodAsync("GetNameOwner")
      .onInterface("org.freedesktop.DBus")
      .withArguments(std::string(kBlueZ))
      .uponReplyInvoke([busy = inFlight(), this](const sdbus::Error* error, std::string owner) {
        if (error) {
          // Nobody serves org.bluez (yet): wait for NameOwnerChanged.
          updateState();
          return;
        }
        // Stored before load(), so signals arriving from now on pass the sender checks while the
        // snapshot is fetched.
        owner_ = owner;
        load();
      });
}

// Fills the cache from one GetManagedObjects snapshot, then picks an adapter and reports the
// state; a failure is kept for updateState.
void BlueZCentralBackend::Worker::load() {
  proxy("/")
      .callMethodAsync("GetManagedObjects")
      .onInterface(kObjectManager)
      .uponReplyInvoke(
          [busy = inFlight(), this](const sdbus::Error* error, ManagedObjects objects) {
            if (error) {
              loadError_ = *error;
              updateState();
              return;
            }
            // A successful load clears an earlier error, so an unauthorized state can recover.
            loadError_.reset();
            for (const auto& [path, interfaces] : objects) apply(path, interfaces);
            chooseAdapter();
            updateState();
          });
}

// Empties everything learned from the old owner; with adapter_ cleared, chooseAdapter picks again
// after the next load.
void BlueZCentralBackend::Worker::forget() {
  owner_.clear();
  adapters_.clear();
  adapter_.clear();
  devices_.clear();
  services_.clear();
  characteristics_.clear();
  // Calls in flight to the old owner die with their proxies.
  std::erase_if(proxies_, [](auto& entry) { return entry.first != "/org/freedesktop/DBus"; });
}

// Adds or updates cache entries for each interface at the path; properties absent from the map
// keep their old values, and other interfaces are ignored.
void BlueZCentralBackend::Worker::apply(const std::string& path, const Interfaces& interfaces) {
  for (const auto& [name, properties] : interfaces) {
    if (name == kAdapter) {
      // A missing or mistyped Powered counts as off.
      adapters_[path] = property<bool>(properties, "Powered").value_or(false);
    } else if (name == kDevice) {
      applyDevice(path, properties, {});
    } else if (name == kService) {
      auto& service = services_[path];
      if (auto device = property<sdbus::ObjectPath>(properties, "Device")) service.device = *device;
      if (auto uuid = property<std::string>(properties, "UUID")) service.uuid = uuidOf(*uuid);
    } else if (name == kCharacteristic) {
      auto& characteristic = characteristics_[path];
      if (auto service = property<sdbus::ObjectPath>(properties, "Service")) {
        characteristic.service = *service;
      }
      if (auto uuid = property<std::string>(properties, "UUID")) {
        characteristic.uuid = uuidOf(*uuid);
      }
      if (auto flags = property<std::vector<std::string>>(properties, "Flags")) {
        characteristic.flags = *flags;
      }
      if (auto notifying = property<bool>(properties, "Notifying")) {
        characteristic.notifying = *notifying;
      }
    }
  }
}

// Creates the device entry when needed; only properties present in changed overwrite, and of the
// invalidated ones only RSSI and Name are cleared.
void BlueZCentralBackend::Worker::applyDevice(const std::string& path, const Properties& changed,
                                              const std::vector<std::string>& invalidated) {
  auto& d = devices_[path];
  if (auto adapter = property<sdbus::ObjectPath>(changed, "Adapter")) d.adapter = *adapter;
  if (auto name = property<std::string>(changed, "Name")) d.name = *name;
  if (auto rssi = property<std::int16_t>(changed, "RSSI")) d.rssi = *rssi;
  // The UUID list is replaced whole; texts that do not parse are dropped.
  if (auto uuids = property<std::vector<std::string>>(changed, "UUIDs")) {
    d.uuids.clear();
    for (const auto& text : *uuids) {
      if (auto uuid = uuidOf(text)) d.uuids.push_back(*uuid);
    }
  }
  if (auto connected = property<bool>(changed, "Connected")) d.connected = *connected;
  if (auto resolved = property<bool>(changed, "ServicesResolved")) d.servicesResolved = *resolved;
  for (const auto& name : invalidated) {
    if (name == "RSSI") d.rssi.reset();
    if (name == "Name") d.name.reset();
  }
  if (d.adapter.empty()) {
    // Older stacks leave Adapter out; the path says it.
    auto slash = path.rfind('/');
    // Example: "/org/bluez/hci0/dev_A" gives the adapter "/org/bluez/hci0".
    if (slash != std::string::npos) d.adapter = path.substr(0, slash);
  }
}

// Losing the chosen adapter makes chooseAdapter take the first one left and reports the new state.
void BlueZCentralBackend::Worker::removeObject(const std::string& path,
                                               const std::vector<std::string>& interfaces) {
  for (const auto& name : interfaces) {
    if (name == kAdapter) {
      adapters_.erase(path);
      if (path == adapter_) {
        adapter_.clear();
        chooseAdapter();
        updateState();
      }
    } else if (name == kDevice) {
      auto* d = device(path);
      // A live or pending link reports its end here, before the entry goes, since later signals
      // for this path find no device.
      if (d && d->link == Link::connected) {
        post(event::Disconnected{path, foundation::makeError(foundation::ErrorKind::Unavailable,
                                                             "the device was removed")});
      } else if (d && d->link == Link::connecting) {
        post(event::ConnectFailed{path, foundation::makeError(foundation::ErrorKind::NotFound,
                                                              "the device was removed")});
      }
      devices_.erase(path);
      // The proxy goes too, dropping the calls still pending on it.
      proxies_.erase(path);
    } else if (name == kService) {
      services_.erase(path);
    } else if (name == kCharacteristic) {
      characteristics_.erase(path);
      proxies_.erase(path);
    }
  }
}

// --- signals ---

void BlueZCentralBackend::Worker::onInterfacesAdded(sdbus::Message& message) {
  // Signals from any other sender are ignored, and all of them while no owner is known.
  if (owner_.empty() || message.getSender() != owner_) return;
  sdbus::ObjectPath path;
  Interfaces interfaces;
  message >> path >> interfaces;
  const bool adapterBefore = !adapter_.empty();
  apply(path, interfaces);
  // Only the first adapter to appear leads to a choice; later ones are cached and the current
  // adapter stays.
  if (interfaces.count(kAdapter) && !adapterBefore) {
    chooseAdapter();
    updateState();
  }
  // A new device can be reported at once when a scan is wanted and it matches.
  if (interfaces.count(kDevice)) maybeReport(path);
}

void BlueZCentralBackend::Worker::onInterfacesRemoved(sdbus::Message& message) {
  if (owner_.empty() || message.getSender() != owner_) return;
  sdbus::ObjectPath path;
  std::vector<std::string> interfaces;
  message >> path >> interfaces;
  removeObject(path, interfaces);
}

void BlueZCentralBackend::Worker::onPropertiesChanged(sdbus::Message& message) {
  if (owner_.empty() || message.getSender() != owner_) return;
  const std::string path = message.getPath();
  std::string interface;
  Properties changed;
  std::vector<std::string> invalidated;
  message >> interface >> changed >> invalidated;

  if (interface == kAdapter) {
    if (auto powered = property<bool>(changed, "Powered")) {
      adapters_[path] = *powered;
      if (path == adapter_) updateState();
    }
    return;
  }
  if (interface == kDevice) {
    if (!device(path)) return;  // not announced yet; its InterfacesAdded brings everything
    // Taken before applying, so the change of Connected from false to true or back can be seen.
    const bool wasConnected = device(path)->connected;
    applyDevice(path, changed, invalidated);
    auto& d = *device(path);
    // Only changes that touch the advertisement lead to a report; maybeReport still filters
    // repeats.
    if (changed.count("RSSI") || changed.count("Name") || changed.count("UUIDs")) {
      maybeReport(path);
    }
    // The link completes here only when the Connect reply already came; otherwise the reply
    // handler completes it when Connected is already true.
    if (d.connected && !wasConnected && d.link == Link::connecting && d.connectReturned) {
      d.link = Link::connected;
      post(event::Connected{path});
      d.connecting.end();
    }
    // A drop of an established link discards its waiting service requests and ends its resolving
    // note.
    if (!d.connected && wasConnected && d.link == Link::connected) {
      d.link = Link::none;
      d.pendingServiceRequests.clear();
      post(event::Disconnected{path, std::nullopt});
      d.resolving.end();
    }
    // ServicesResolved turning true answers every waiting request from the current cache, in the
    // order they were made.
    if (d.servicesResolved && d.link == Link::connected && !d.pendingServiceRequests.empty()) {
      auto requests = std::move(d.pendingServiceRequests);
      d.pendingServiceRequests.clear();
      for (const auto& filter : requests) answerServices(path, filter);
      d.resolving.end();
    }
    return;
  }
  if (interface == kCharacteristic) {
    auto found = characteristics_.find(path);
    if (found == characteristics_.end()) return;
    if (auto notifying = property<bool>(changed, "Notifying")) found->second.notifying = *notifying;
    auto value = property<std::vector<std::uint8_t>>(changed, "Value");
    auto* d = device(deviceOf(path));
    // Values that come without a notification session of ours are answers to reads (ours or
    // another client's), which are reported by the read itself.
    if (value && found->second.notifySession && d && d->link == Link::connected) {
      post(event::ValueUpdated{deviceOf(path), path, std::move(*value), std::nullopt});
    }
  }
}

// Any owner change, a restart with a new owner included, drops links and empties the cache; with
// owner_ then empty the state posted is unsupported, and the new owner's load posts poweredOn or
// poweredOff.
void BlueZCentralBackend::Worker::onNameOwnerChanged(sdbus::Message& message) {
  std::string name, oldOwner, newOwner;
  message >> name >> oldOwner >> newOwner;
  if (name != kBlueZ) return;
  dropLinks();
  forget();
  // The central hears that the stack went away even when another one took over at once.
  updateState();
  if (newOwner.empty()) return;
  owner_ = newOwner;
  load();
}

// --- state and discovery ---

void BlueZCentralBackend::Worker::chooseAdapter() {
  // An adapter already chosen is kept; with none cached there is nothing to choose.
  if (!adapter_.empty() || adapters_.empty()) return;
  adapter_ = adapters_.begin()->first;  // hci0 before hci1
}

// Derives the state in order: no connection (unauthorized when the open error names AccessDenied),
// an access error from subscribing or loading, then the chosen adapter's Powered flag; anything
// else is unsupported. Only a change is posted, and leaving poweredOn drops our scans and links
// first.
void BlueZCentralBackend::Worker::updateState() {
  ManagerState state = ManagerState::unsupported;
  if (!thread_.connection()) {
    state = thread_.openError().find("AccessDenied") != std::string::npos
                ? ManagerState::unauthorized
                : ManagerState::unsupported;
  } else if (loadError_ && isAccessError(*loadError_)) {
    state = ManagerState::unauthorized;
  } else if (!owner_.empty() && !adapter_.empty()) {
    state = adapters_[adapter_] ? ManagerState::poweredOn : ManagerState::poweredOff;
  }
  if (reportedState_ == state) return;
  reportedState_ = state;
  if (state != ManagerState::poweredOn) dropLinks();
  post(event::StateChanged{state});
}

void BlueZCentralBackend::Worker::dropLinks() {
  // The central forgets scans and links itself when the state changes; only our side here.
  wantScan_ = false;
  discovering_ = false;
  discoveryWait_.end();
  // Every device's connect and resolve notes end, so nothing keeps a virtual-time loop waiting.
  for (auto& [path, d] : devices_) {
    d.link = Link::none;
    d.pendingServiceRequests.clear();
    d.connecting.end();
    d.resolving.end();
  }
}

// Ignored unless the last reported state is poweredOn.
void BlueZCentralBackend::Worker::startScan(std::vector<UUID> services, bool allowDuplicates) {
  if (reportedState_ != ManagerState::poweredOn) return;
  wantScan_ = true;
  scanServices_ = std::move(services);
  allowDuplicates_ = allowDuplicates;
  // Clearing the report marks makes every device reportable once more in this scan.
  for (auto& [path, d] : devices_) {
    d.reported = false;
    d.reportedName.reset();
  }
  // The note ends on the first Discovered report, on stopScan, or when the timer on the bus thread
  // fires, whichever comes first.
  discoveryWait_ = foundation::MainLoop::main().beginOutsideWork();
  const std::uint64_t generation = ++scanGeneration_;
  // Example: scan 3 starts while scan 2's timer is pending; when that timer fires, 2 differs from
  // 3 and scan 3's wait is left alone.
  thread_.postAfter(discoveryWaitSeconds_, [this, generation] {
    if (generation == scanGeneration_) discoveryWait_.end();
  });
  beginDiscovery();
  // Devices BlueZ already sees (they have a signal strength) count as found again.
  for (const auto& [path, d] : devices_) {
    if (d.rssi) maybeReport(path);
  }
}

// Sets an LE-only filter with the scan's service UUIDs as full strings, then starts discovery from
// the filter's reply.
void BlueZCentralBackend::Worker::beginDiscovery() {
  std::vector<std::string> uuids;
  for (const auto& uuid : scanServices_) uuids.push_back(uuid.fullString());
  Properties filter;
  filter["Transport"] = sdbus::Variant(std::string("le"));
  filter["DuplicateData"] = sdbus::Variant(allowDuplicates_);
  if (!uuids.empty()) filter["UUIDs"] = sdbus::Variant(uuids);
  // Captured so a reply that arrives after the adapter changed does not start discovery on the old
  // one.
  const std::string adapter = adapter_;
  proxy(adapter)
      .callMethodAsync("SetDiscoveryFilter")
      .onInterface(kAdapter)
      .withArguments(filter)
      .uponReplyInvoke([busy = inFlight(), this, adapter](const sdbus::Error*) {
        // A stack that does not take the filter still discovers; results are checked here.
        if (!wantScan_ || discovering_ || adapter != adapter_) return;
        // Set before StartDiscovery replies, so a repeated startScan does not start a second
        // session; a failure other than InProgress resets it.
        discovering_ = true;
        proxy(adapter)
            .callMethodAsync("StartDiscovery")
            .onInterface(kAdapter)
            .uponReplyInvoke([busy = inFlight(), this](const sdbus::Error* error) {
              // InProgress: our session already runs.
              if (error && error->getName() != "org.bluez.Error.InProgress") discovering_ = false;
            });
      });
}

// StopDiscovery is sent only while our discovery is taken to be running on a chosen adapter; the
// wait note ends in any case.
void BlueZCentralBackend::Worker::stopScan() {
  wantScan_ = false;
  discoveryWait_.end();
  if (!discovering_ || adapter_.empty()) return;
  discovering_ = false;
  proxy(adapter_)
      .callMethodAsync("StopDiscovery")
      .onInterface(kAdapter)
      .uponReplyInvoke([busy = inFlight()](const sdbus::Error*) {});
}

// Reports a device of the chosen adapter while a scan is wanted, when it lists one of the scan's
// services or no services were asked for.
void BlueZCentralBackend::Worker::maybeReport(const std::string& path) {
  auto* d = device(path);
  if (!d || !wantScan_ || d->adapter != adapter_) return;
  if (!scanServices_.empty() &&
      std::none_of(d->uuids.begin(), d->uuids.end(),
                   [&](const UUID& uuid) { return contains(scanServices_, uuid); })) {
    return;
  }
  // Without duplicates a device is reported once per scan and again only when its name changed:
  // first reported with no name, then reported once more when Name arrives.
  if (!allowDuplicates_ && d->reported && d->reportedName == d->name) return;
  d->reported = true;
  d->reportedName = d->name;
  AdvertisementData advertisement{d->name, d->uuids};
  // A device with no RSSI is reported with 0.
  post(event::Discovered{path, d->name, advertisement, d->rssi.value_or(0)});
  // The first report ends the scan's wait.
  discoveryWait_.end();
}

// --- links ---

void BlueZCentralBackend::Worker::connect(const std::string& path) {
  auto* d = device(path);
  // An unknown device or a state other than poweredOn fails at once, on the main queue.
  if (!d || reportedState_ != ManagerState::poweredOn) {
    post(event::ConnectFailed{
        path, foundation::makeError(foundation::ErrorKind::NotFound, "the device is not known")});
    return;
  }
  d->link = Link::connecting;
  d->connectReturned = false;
  // The note is held until the link is reported, fails, is cancelled or dropped.
  d->connecting = foundation::MainLoop::main().beginOutsideWork();
  // Only the reply of the latest attempt counts; an earlier attempt's late reply finds a newer
  // number and is ignored.
  const std::uint64_t attempt = ++d->attempt;
  proxy(path)
      .callMethodAsync("Connect")
      .onInterface(kDevice)
      .withTimeout(kConnectTimeout)
      .uponReplyInvoke([busy = inFlight(), this, path, attempt](const sdbus::Error* error) {
        auto* now = device(path);
        // Also ignored when cancelConnection or a state change reset the link meanwhile.
        if (!now || now->attempt != attempt || now->link != Link::connecting) return;
        if (error) {
          now->link = Link::none;
          post(event::ConnectFailed{path, errorFrom(*error)});
          now->connecting.end();
          return;
        }
        now->connectReturned = true;
        if (now->connected) {
          now->link = Link::connected;
          post(event::Connected{path});
          now->connecting.end();
        }
        // Otherwise Connected turning true completes it.
      });
}

void BlueZCentralBackend::Worker::cancelConnection(const std::string& path) {
  auto* d = device(path);
  if (!d || d->link == Link::none) return;
  // A pending connect is dropped quietly; a live link reports its disconnect when Connected
  // turns false.
  if (d->link == Link::connecting) {
    d->link = Link::none;
    d->connecting.end();
  }
  // Disconnect is sent in both cases; its reply is not reported.
  proxy(path)
      .callMethodAsync("Disconnect")
      .onInterface(kDevice)
      .uponReplyInvoke([busy = inFlight()](const sdbus::Error*) {});
}

// Answers at once from the cache when services are resolved; otherwise queues the filter and asks
// BlueZ for ServicesResolved directly.
void BlueZCentralBackend::Worker::discoverServices(const std::string& path,
                                                   std::optional<std::vector<UUID>> filter) {
  auto* d = device(path);
  if (!d || d->link != Link::connected) return;
  if (d->servicesResolved) {
    answerServices(path, filter);
    return;
  }
  d->pendingServiceRequests.push_back(std::move(filter));
  // One resolving note covers all queued requests of the device.
  if (!d->resolving.inFlight()) d->resolving = foundation::MainLoop::main().beginOutsideWork();
  // The flag may have flipped before our cache heard of it.
  proxy(path)
      .callMethodAsync("Get")
      .onInterface(kProperties)
      .withArguments(std::string(kDevice), std::string("ServicesResolved"))
      .uponReplyInvoke(
          [busy = inFlight(), this, path](const sdbus::Error* error, sdbus::Variant value) {
            auto* now = device(path);
            // An error or a false value leaves the requests waiting for the PropertiesChanged
            // signal.
            if (error || !now || !value.containsValueOfType<bool>() || !value.get<bool>()) return;
            now->servicesResolved = true;
            if (now->link != Link::connected) return;
            auto requests = std::move(now->pendingServiceRequests);
            now->pendingServiceRequests.clear();
            for (const auto& request : requests) answerServices(path, request);
            now->resolving.end();
          });
}

// Builds records from the device's cached services, skipping those without a parsed UUID and, with
// a filter, those not in it; a filter with an empty list yields no records.
void BlueZCentralBackend::Worker::answerServices(const std::string& path,
                                                 const std::optional<std::vector<UUID>>& filter) {
  std::vector<ServiceRecord> records;
  for (const auto& [servicePath, service] : services_) {
    if (service.device != path || !service.uuid) continue;
    if (filter && !contains(*filter, *service.uuid)) continue;
    records.push_back({servicePath, *service.uuid});
  }
  post(event::ServicesDiscovered{path, std::move(records), std::nullopt});
}

// Answered from the cache alone, with no bus call; the service path must match exactly.
void BlueZCentralBackend::Worker::discoverCharacteristics(const std::string& path,
                                                          const std::string& service,
                                                          std::optional<std::vector<UUID>> filter) {
  auto* d = device(path);
  if (!d || d->link != Link::connected) return;
  std::vector<CharacteristicRecord> records;
  for (const auto& [charPath, c] : characteristics_) {
    if (c.service != service || !c.uuid) continue;
    if (filter && !contains(*filter, *c.uuid)) continue;
    records.push_back({charPath, *c.uuid, c.flags, c.notifying});
  }
  post(event::CharacteristicsDiscovered{path, service, std::move(records), std::nullopt});
}

void BlueZCentralBackend::Worker::readValue(const std::string& path,
                                            const std::string& characteristic) {
  // A characteristic not in the cache is ignored without an event.
  if (!characteristics_.count(characteristic)) return;
  proxy(characteristic)
      .callMethodAsync("ReadValue")
      .onInterface(kCharacteristic)
      .withArguments(Properties{})
      .uponReplyInvoke([busy = inFlight(), this, path, characteristic](
                           const sdbus::Error* error, std::vector<std::uint8_t> value) {
        // The reply is dropped when the link ended meanwhile; an error gives empty bytes together
        // with the error.
        auto* d = device(path);
        if (!d || d->link != Link::connected) return;
        post(event::ValueUpdated{path, characteristic, error ? Bytes{} : std::move(value),
                                 error ? std::optional(errorFrom(*error)) : std::nullopt});
      });
}

void BlueZCentralBackend::Worker::setNotifyValue(const std::string& path,
                                                 const std::string& characteristic, bool enabled) {
  auto found = characteristics_.find(characteristic);
  if (found == characteristics_.end()) return;
  // Values may arrive before StartNotify returns; they count from the moment we ask.
  found->second.notifySession = enabled;
  proxy(characteristic)
      .callMethodAsync(enabled ? "StartNotify" : "StopNotify")
      .onInterface(kCharacteristic)
      .uponReplyInvoke(
          [busy = inFlight(), this, path, characteristic, enabled](const sdbus::Error* error) {
            auto entry = characteristics_.find(characteristic);
            auto* d = device(path);
            if (entry == characteristics_.end() || !d || d->link != Link::connected) return;
            // A session we already hold answers InProgress; it is on all the same.
            const bool failed = error && error->getName() != "org.bluez.Error.InProgress";
            // A failed start clears the session so later values are not reported as notifications;
            // a stop already cleared it.
            if (failed && enabled) entry->second.notifySession = false;
            if (!failed) entry->second.notifying = enabled;
            // On failure the state reported is the opposite of the request, with the error.
            post(event::NotificationStateUpdated{
                path, characteristic, failed ? !enabled : enabled,
                failed ? std::optional(errorFrom(*error)) : std::nullopt});
          });
}

void BlueZCentralBackend::Worker::writeValue(const std::string& path,
                                             const std::string& characteristic, Bytes value,
                                             WriteType type) {
  if (!characteristics_.count(characteristic)) return;
  Properties options;
  // BlueZ's type option: "command" for a write without response, "request" otherwise.
  options["type"] =
      sdbus::Variant(std::string(type == WriteType::withoutResponse ? "command" : "request"));
  proxy(characteristic)
      .callMethodAsync("WriteValue")
      .onInterface(kCharacteristic)
      .withArguments(value, options)
      .uponReplyInvoke(
          [busy = inFlight(), this, path, characteristic, type](const sdbus::Error* error) {
            if (type == WriteType::withoutResponse) return;  // nothing to report
            post(event::ValueWritten{path, characteristic,
                                     error ? std::optional(errorFrom(*error)) : std::nullopt});
          });
}

// Runs on the bus thread from the destructor; stopped_ set first silences post(), so nothing
// reaches the sink afterwards.
void BlueZCentralBackend::Worker::shutdown() {
  stopped_ = true;
  if (thread_.connection()) {
    stopScan();
    for (auto& [path, d] : devices_) {
      if (d.link != Link::none) {
        // Disconnects go out for links held or being made; their replies are ignored.
        proxy(path)
            .callMethodAsync("Disconnect")
            .onInterface(kDevice)
            .uponReplyInvoke([](const sdbus::Error*) {});
      }
    }
  }
  // Nobody waits for a back end that goes away.
  dropLinks();
  // Everything made on the connection goes before the connection does.
  matches_.clear();
  proxies_.clear();
  // The closed handler captures this Worker; clearing it keeps it from running after shutdown.
  thread_.setClosedHandler({});
}

// --- the back end's face on the main thread ---

BlueZCentralBackend::BlueZCentralBackend(std::string busAddress, double discoveryWaitSeconds)
    : thread_(std::make_unique<DBusThread>(std::move(busAddress))) {
  // Shared so each posted task holds the Worker while it runs.
  worker_ = std::make_shared<Worker>(*thread_, discoveryWaitSeconds);
}

BlueZCentralBackend::~BlueZCentralBackend() {
  // Queued behind every earlier request, so those run before the shutdown.
  onBus([](Worker& worker) { worker.shutdown(); });
  thread_.reset();  // runs the shutdown, flushes the last calls and joins
}

// Each task holds its own copy of worker_, and its note ends only after the work returns.
template <class F>
void BlueZCentralBackend::onBus(F work) {
  // A request is outside work from the moment it is made; what it starts on the bus holds
  // notes of its own before this one ends.
  thread_->post([worker = worker_, work = std::move(work), busy = inFlight()]() mutable {
    work(*worker);
    busy->end();
  });
}

void BlueZCentralBackend::start(Sink sink) {
  // Every call from here on only posts to the bus thread; results come back as events through the
  // sink.
  onBus([sink = std::move(sink)](Worker& w) mutable { w.start(std::move(sink)); });
}
void BlueZCentralBackend::startScan(const std::vector<UUID>& services, bool allowDuplicates) {
  onBus([services, allowDuplicates](Worker& w) { w.startScan(services, allowDuplicates); });
}
void BlueZCentralBackend::stopScan() {
  onBus([](Worker& w) { w.stopScan(); });
}
void BlueZCentralBackend::connect(const std::string& peripheral) {
  onBus([peripheral](Worker& w) { w.connect(peripheral); });
}
void BlueZCentralBackend::cancelConnection(const std::string& peripheral) {
  onBus([peripheral](Worker& w) { w.cancelConnection(peripheral); });
}
void BlueZCentralBackend::discoverServices(const std::string& peripheral,
                                           const std::optional<std::vector<UUID>>& services) {
  onBus([peripheral, services](Worker& w) { w.discoverServices(peripheral, services); });
}
void BlueZCentralBackend::discoverCharacteristics(const std::string& peripheral,
                                                  const std::string& service,
                                                  const std::optional<std::vector<UUID>>& uuids) {
  onBus([peripheral, service, uuids](Worker& w) {
    w.discoverCharacteristics(peripheral, service, uuids);
  });
}
void BlueZCentralBackend::readValue(const std::string& peripheral,
                                    const std::string& characteristic) {
  onBus([peripheral, characteristic](Worker& w) { w.readValue(peripheral, characteristic); });
}
void BlueZCentralBackend::setNotifyValue(const std::string& peripheral,
                                         const std::string& characteristic, bool enabled) {
  onBus([peripheral, characteristic, enabled](Worker& w) {
    w.setNotifyValue(peripheral, characteristic, enabled);
  });
}
void BlueZCentralBackend::writeValue(const std::string& peripheral,
                                     const std::string& characteristic, const Bytes& value,
                                     WriteType type) {
  onBus([peripheral, characteristic, value, type](Worker& w) {
    w.writeValue(peripheral, characteristic, value, type);
  });
}

}  // namespace corvane::bluetooth

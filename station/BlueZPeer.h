#pragma once

#include <sdbus-c++/TypeTraits.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sdbus {
class IObject;
}

namespace corvane::bluetooth {
class DBusThread;
}

namespace corvane::station {

// The station as BlueZ shows it to a central on D-Bus: the name org.bluez with an object
// manager at "/", one powered adapter (hci0) and, once a client discovers, a device per
// station advertising service FFE0. Connecting resolves the GATT service FFE0 with its
// characteristic FFE1 (read, write, write without response, notify); dropping the link
// removes them again, as BlueZ does without an attribute cache.
//
// Runs on the bus thread of `thread` (which owns org.bluez): construct, call and destroy it
// there. The callbacks run on the bus thread too.
class BlueZPeer {
 public:
  struct Station {
    std::string name;     // "Corvane Station"
    std::string address;  // "C0:44:57:00:00:01"
  };
  struct Callbacks {
    std::function<void(int station, std::vector<std::uint8_t> value)> written;
    std::function<void(int station, bool connected)> linkChanged;
    std::function<void(int station, bool notifying)> notifyChanged;
  };

  BlueZPeer(bluetooth::DBusThread& thread, std::vector<Station> stations, Callbacks callbacks);
  ~BlueZPeer();
  BlueZPeer(const BlueZPeer&) = delete;
  BlueZPeer& operator=(const BlueZPeer&) = delete;

  // The characteristic's value; notified when the link is up and notifications are on.
  void setValue(int station, std::vector<std::uint8_t> value);
  // The link drops as if the station went out of range.
  void dropLink(int station);

  static std::string devicePath(const Station& station);

 private:
  struct Device;
  void publishAdapter();
  void showDevices();
  void resolveServices(int station);
  void removeServices(int station);
  void setLink(int station, bool connected);

  bluetooth::DBusThread& thread_;
  Callbacks callbacks_;
  std::unique_ptr<sdbus::IObject> adapter_;
  std::set<std::string> discoverySessions_;  // clients that discover
  sdbus::Slot clientWatch_;                  // clients leaving the bus
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace corvane::station

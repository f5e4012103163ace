#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bluetooth/Peripheral.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Button.h"

namespace corvane::app {

// The auto-repeat sender of one game-pad key: a touch down on its button writes the key's
// command at once and then every `speed` seconds until the touch ends (up inside, up outside
// or cancelled) or stop() is called.
//
// One per key for the life of the device screen; the screen updates its peripheral,
// characteristic and speed rather than making another, so a tap writes once. It listens to
// its button as a weak target; its repeating timer holds it while the key is held. The
// peripheral and characteristic are held weakly, so a held key never keeps a link alive.
// The repeat interval is never below 0.1 seconds. Main thread.
class FireButton : public std::enable_shared_from_this<FireButton> {
 public:
  static constexpr double kMinimumSpeed = 0.1;

  // Made and registered on `button` (when there is one).
  static std::shared_ptr<FireButton> make(std::shared_ptr<ui::Button> button, std::string command,
                                          std::weak_ptr<bluetooth::Peripheral> peripheral,
                                          std::weak_ptr<bluetooth::Characteristic> characteristic,
                                          double speed);
  virtual ~FireButton();

  std::shared_ptr<foundation::Timer> timer;
  std::int64_t speedAmmo = 65535;
  std::string command;
  std::shared_ptr<ui::Button> button;
  std::weak_ptr<bluetooth::Peripheral> blePeripheral;
  std::weak_ptr<bluetooth::Characteristic> bleCharacteristic;
  double speed = kMinimumSpeed;

  // Writes the command once, without response and without a connection check; nothing when
  // the peripheral or characteristic is gone.
  virtual void fire();
  void actionButtonDown();
  void actionButtonUp();
  void rapidFire() { fire(); }
  // Ends a running repeat.
  void stop();
  bool isRepeating() const { return timer && timer->isValid(); }

 protected:
  FireButton() = default;

 private:
  void listen();
};

}  // namespace corvane::app

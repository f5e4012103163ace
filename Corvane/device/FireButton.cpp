/*
 * Makes and runs the auto-repeat sender for one key. make fills the fields and then registers
 * touch handlers on the button, which can only happen once the sender is under shared ownership. A
 * touch down writes once and starts a repeating timer; any end of the touch, or stop(),
 * invalidates that timer. The handlers hold the sender weakly, while the timer's closure holds it
 * strongly until the timer is invalidated.
 */
#include "Corvane/device/FireButton.h"

#include <algorithm>

namespace corvane::app {

std::shared_ptr<FireButton> FireButton::make(
    std::shared_ptr<ui::Button> button, std::string command,
    std::weak_ptr<bluetooth::Peripheral> peripheral,
    std::weak_ptr<bluetooth::Characteristic> characteristic, double speed) {
  // Uses new rather than make_shared because the constructor is protected.
  std::shared_ptr<FireButton> sender(new FireButton());
  sender->button = std::move(button);
  sender->command = std::move(command);
  sender->blePeripheral = std::move(peripheral);
  sender->bleCharacteristic = std::move(characteristic);
  sender->speed = speed;
  // listen calls weak_from_this and shared_from_this, so it can only run once sender owns the
  // object.
  sender->listen();
  return sender;
}

FireButton::~FireButton() {
  if (timer) timer->invalidate();
}

void FireButton::listen() {
  if (!button) return;
  std::weak_ptr<FireButton> weak = weak_from_this();
  button->addTarget(shared_from_this(), ui::ControlEvent::touchDown, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->actionButtonDown();
  });
  // A cancelled touch (a system gesture, an alert) ends the repeat like a lifted finger.
  for (auto event : {ui::ControlEvent::touchUpInside, ui::ControlEvent::touchUpOutside,
                     ui::ControlEvent::touchCancel}) {
    button->addTarget(shared_from_this(), event, [weak](ui::Control&) {
      if (auto self = weak.lock()) self->actionButtonUp();
    });
  }
}

void FireButton::fire() {
  auto peripheral = blePeripheral.lock();
  auto characteristic = bleCharacteristic.lock();
  if (!peripheral || !characteristic) return;
  // Each character becomes one byte, so the command "3" writes a single byte.
  const bluetooth::Bytes bytes(command.begin(), command.end());
  peripheral->writeValue(bytes, *characteristic, bluetooth::WriteType::withoutResponse);
}

void FireButton::actionButtonDown() {
  // A second touch down before the first ended must not leave a timer nobody can stop.
  stop();
  fire();
  auto self = shared_from_this();
  // A speed of 0.05 still repeats every 0.1 seconds; each tick calls rapidFire.
  timer = foundation::Timer::scheduled(std::max(speed, kMinimumSpeed), true,
                                       [self](foundation::Timer&) { self->rapidFire(); });
}

void FireButton::actionButtonUp() {
  stop();
}

void FireButton::stop() {
  if (timer) timer->invalidate();
  // The pointer is reset as well, so isRepeating reports false straight away.
  timer.reset();
}

}  // namespace corvane::app

#include "Corvane/device/BluetoothUIViewController.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "Corvane/device/StationReading.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "platform/ui/Image.h"

namespace corvane::app {

namespace {

using foundation::Console;

template <class T>
void setHidden(const std::weak_ptr<T>& view, bool hidden) {
  if (auto v = view.lock()) v->setHidden(hidden);
}

template <class T>
void setEnabled(const std::weak_ptr<T>& control, bool enabled) {
  if (auto c = control.lock()) c->setEnabled(enabled);
}

// The game pad's sound: whatever plays stops, the player is switched on for good, and
// "brick" plays once.
void playBrick() {
  auto& player = audio::SoundPlayer::shared();
  player.postStopNotification();
  player.setEnabled(true);
  (void)player.setCategory(audio::AudioCategory::Playback);  // a failure changes nothing here
  player.play("brick", "mp3");
}

// The shortest text that reads back as the same double ("0.5000000059604645").
std::string shortest(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

BluetoothUIViewController::BluetoothUIViewController() = default;
BluetoothUIViewController::~BluetoothUIViewController() {
  stopFireButtons();
}

bool BluetoothUIViewController::isFahrenheit() const {
  return settingUtility.temperature == "temperature_f";
}

// --- life cycle ---

void BluetoothUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  setupUI();
  std::shared_ptr<bluetooth::CentralManagerDelegate> self(
      shared_from_this(), static_cast<bluetooth::CentralManagerDelegate*>(this));
  bleCentralManager = bluetooth::CentralManager::make(self);
}

void BluetoothUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (auto header = headerView.lock()) header->screenWillAppear();
}

void BluetoothUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
  // A key held while the screen goes away must not go on writing.
  stopFireButtons();
}

void BluetoothUIViewController::didReceiveMemoryWarning() {
  BaseUIViewController::didReceiveMemoryWarning();
}

void BluetoothUIViewController::setupUI() {
  for (const auto* button : {&btnBack, &btnWatchMode, &btnTempMode, &btnGameShow, &btnSpeed,
                             &btnTomato, &btnWeather, &btnAbout, &btnTomatoPlay}) {
    if (auto b = button->lock()) b->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
  }
  if (auto unit = imageTemperatureUnit.lock()) {
    unit->setImageNamed(isFahrenheit() ? "031-fahrenheit" : "031-celsius");
  }
}

void BluetoothUIViewController::updateConnectionUI(bool connected) {
  for (const auto* button : {&btnWatchMode, &btnTempMode, &btnGameShow, &btnTomato, &btnGameA,
                             &btnGameB, &btnGameUp, &btnGameDown, &btnGameLeft, &btnGameRight}) {
    setEnabled(*button, connected);
  }
  setHidden(imageTemperatureUnit, !connected);
  setHidden(labelHumidityUnit, !connected);
}

void BluetoothUIViewController::startLoading(bool animating) {
  if (auto header = headerView.lock()) header->setLoading(animating);
}

// --- actions ---

void BluetoothUIViewController::actionBack() {
  playMediumImpact();
  // Nothing disconnects here: the link ends when the screen and its manager are released.
  dismiss(true);
}

void BluetoothUIViewController::actionAbout() {
  PublicFunction::openURL(PublicFunction::currentLanguageCode() == "zhcn" ? kInfoPageChinese
                                                                          : kInfoPageEnglish);
}

void BluetoothUIViewController::actionWatchMode() {
  playMediumImpact();
  sendTimeSync("W");
}

void BluetoothUIViewController::actionTempMode() {
  playMediumImpact();
  sendTimeSync("T");
}

// --- the central ---

bool BluetoothUIViewController::isOurs(const bluetooth::Peripheral& peripheral) const {
  return blePeripheral.get() == &peripheral;
}

void BluetoothUIViewController::didUpdateState(bluetooth::CentralManager& central) {
  switch (central.state()) {
    case bluetooth::ManagerState::unknown:
      Console::print("BLE unknown");
      updateConnectionUI(false);
      break;
    case bluetooth::ManagerState::unsupported:
      Console::print("BLE unsupported");
      updateConnectionUI(false);
      break;
    case bluetooth::ManagerState::unauthorized:
      Console::print("BLE Unauthorized");
      updateConnectionUI(false);
      break;
    case bluetooth::ManagerState::poweredOff:
      Console::print("BLE PoweredOff");
      updateConnectionUI(false);
      break;
    case bluetooth::ManagerState::poweredOn:
      Console::print("BLE PoweredOn");
      central.scanForPeripherals(bleServiceUUID, bluetooth::ScanOptions{false});
      break;
    default:
      Console::print("BLE " + std::string(bluetooth::stateText(central.state())));
      break;
  }
  if (central.state() != bluetooth::ManagerState::poweredOn) {
    // The radio dropped every link and scan; a new attempt starts from the next scan.
    isConnected = false;
    attemptUnderWay_ = false;
  }
}

void BluetoothUIViewController::didDiscover(
    bluetooth::CentralManager& central, const std::shared_ptr<bluetooth::Peripheral>& peripheral,
    const bluetooth::AdvertisementData&, int) {
  Console::print("BLE didDiscover " + peripheral->description());
  const auto& name = peripheral->name();
  if (!name || name->rfind(bleNamePrefix, 0) != 0) return;
  // One station at a time: a second one found while the first connects is left alone, so
  // commands can never go to a characteristic of another station.
  if (attemptUnderWay_ && blePeripheral && blePeripheral != peripheral) return;
  startLoading(true);
  blePeripheral = peripheral;
  attemptUnderWay_ = true;
  central.connect(peripheral);
  Console::print(peripheral->description());
}

void BluetoothUIViewController::didConnect(
    bluetooth::CentralManager& central, const std::shared_ptr<bluetooth::Peripheral>& peripheral) {
  if (!isOurs(*peripheral)) return;
  Console::print("BLE didConnect " + peripheral->description());
  central.stopScan();
  peripheral->delegate = std::shared_ptr<bluetooth::PeripheralDelegate>(
      shared_from_this(), static_cast<bluetooth::PeripheralDelegate*>(this));
  peripheral->discoverServices(std::nullopt);
  Console::print(peripheral->description());
  isConnected = true;
  updateConnectionUI(true);
}

void BluetoothUIViewController::didFailToConnect(
    bluetooth::CentralManager&, const std::shared_ptr<bluetooth::Peripheral>& peripheral,
    const std::optional<foundation::Error>&) {
  if (!isOurs(*peripheral)) return;
  Console::print("BLE didFailToConnect " + peripheral->description());
  // Not retried; a station found by the scan that goes on may take its place.
  attemptUnderWay_ = false;
  updateConnectionUI(false);
}

void BluetoothUIViewController::didDisconnectPeripheral(
    bluetooth::CentralManager& central, const std::shared_ptr<bluetooth::Peripheral>& peripheral,
    const std::optional<foundation::Error>&) {
  if (!isOurs(*peripheral)) return;
  Console::print("BLE didDisconnectPeripheral " + peripheral->description());
  Console::print("BLE Re-connect " + peripheral->description());
  // Commands with the connection check must not go to a dead link.
  isConnected = false;
  stopFireButtons();
  central.connect(peripheral);
  updateConnectionUI(false);
}

void BluetoothUIViewController::willRestoreState(bluetooth::CentralManager&,
                                                 const std::map<std::string, std::string>&) {
  Console::print("BLE willRestoreState");
}

// --- the peripheral ---

void BluetoothUIViewController::didDiscoverServices(bluetooth::Peripheral& peripheral,
                                                    const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didDiscoverServices");
  if (error) Console::print("BLE " + error->message);
  if (!peripheral.services()) return;
  for (const auto& service : *peripheral.services()) {
    Console::print(service->description());
    if (std::find(bleServiceUUID.begin(), bleServiceUUID.end(), service->uuid()) !=
        bleServiceUUID.end()) {
      peripheral.discoverCharacteristics(bleCharacteristicUUID, *service);
    }
  }
}

void BluetoothUIViewController::didDiscoverCharacteristicsFor(
    bluetooth::Peripheral& peripheral, bluetooth::Service& service,
    const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didDiscoverCharacteristicsFor " + service.description());
  if (error) Console::print("BLE " + error->message);
  if (!service.characteristics()) return;
  for (const auto& characteristic : *service.characteristics()) {
    Console::print(characteristic->description());
    peripheral.readValue(*characteristic);
    if (characteristic->uuid() == bleCharacteristicUUID.front()) {
      bleCharacteristic = characteristic;
      updateFireButtons();
      sendTimeSync("");
    }
    if (!characteristic->isNotifying()) peripheral.setNotifyValue(true, *characteristic);
  }
}

void BluetoothUIViewController::didUpdateNotificationStateFor(
    bluetooth::Peripheral& peripheral, bluetooth::Characteristic& characteristic,
    const std::optional<foundation::Error>& error) {
  if (!isOurs(peripheral)) return;
  const std::string uuid = characteristic.uuid().uuidString();
  if (error) {
    Console::print("Notify Error - " + uuid);
    Console::print(error->message);
    return;
  }
  Console::print((characteristic.isNotifying() ? "isNotifying - " : "Notify Cancelled - ") + uuid);
}

void BluetoothUIViewController::didUpdateValueFor(bluetooth::Peripheral& peripheral,
                                                  bluetooth::Characteristic& characteristic,
                                                  const std::optional<foundation::Error>&) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didUpdateValueFor " + characteristic.description());
  if (!characteristic.value()) return;
  const std::string text = stationText(*characteristic.value());
  Console::print(characteristic.uuid().uuidString() + " value = " + text);
  if (characteristic.uuid() != bleCharacteristicUUID.front()) return;
  const auto reading = stationReading(text, isFahrenheit());
  if (!reading) return;
  if (auto label = labelTemperature.lock()) label->setText(reading->temperature);
  if (auto label = labelHumidity.lock()) label->setText(reading->humidity);
  startLoading(false);
}

void BluetoothUIViewController::didWriteValueFor(bluetooth::Peripheral& peripheral,
                                                 bluetooth::Characteristic& characteristic,
                                                 const std::optional<foundation::Error>&) {
  if (!isOurs(peripheral)) return;
  Console::print("BLE didWriteValueFor " + characteristic.description());
  if (characteristic.value()) {
    Console::print(characteristic.uuid().uuidString() +
                   " value = " + stationText(*characteristic.value()));
  }
}

// --- commands ---

void BluetoothUIViewController::writeCommand(std::string_view command) {
  if (!blePeripheral || !bleCharacteristic) return;
  const bluetooth::Bytes bytes(command.begin(), command.end());
  blePeripheral->writeValue(bytes, *bleCharacteristic, bluetooth::WriteType::withoutResponse);
}

void BluetoothUIViewController::sendCommand(std::string_view command) {
  if (!isConnected) return;
  writeCommand(command);
}

void BluetoothUIViewController::sendTimeSync(std::string_view mode) {
  if (!isConnected) return;
  const bool watch = mode == "W";
  const char letter = watch ? (isFahrenheit() ? 'E' : 'W') : (isFahrenheit() ? 'F' : 'T');
  // Local wall-clock time counted as if it were UTC.
  const double now = foundation::MainLoop::main().now();
  const std::int64_t seconds =
      static_cast<std::int64_t>(std::trunc(now)) + foundation::TimeZoneInfo::secondsFromGMT(now);
  sendCommand(std::string(1, letter) + std::to_string(seconds));
}

void BluetoothUIViewController::toggleGamePad() {
  playMediumImpact();
  auto game = viewGame.lock();
  if (!game) return;
  const bool shown = game->isHidden();
  game->setHidden(!shown);
  setHidden(btnBack, shown);
  setHidden(btnWatchMode, shown);
  setHidden(btnTempMode, shown);
  setHidden(btnTomato, shown);
  setHidden(labelTemperature, shown);
  setHidden(labelHumidity, shown);
  setHidden(labelDewpoint, shown);
  setHidden(imageTemperatureUnit, shown);
  setHidden(labelHumidityUnit, shown);
  setHidden(btnSpeed, !shown);
  if (!shown) setHidden(sliderSpeed, true);
  setHidden(viewTomato, true);
  if (shown) playBrick();
  writeCommand(shown ? "G" : "T");
}

void BluetoothUIViewController::toggleSpeedSlider() {
  playMediumImpact();
  if (auto slider = sliderSpeed.lock()) slider->setHidden(!slider->isHidden());
}

void BluetoothUIViewController::changeSpeed() {
  auto slider = sliderSpeed.lock();
  if (!slider) return;
  // The slider's value in hundredths of a second, in single precision as the slider keeps it.
  speed = static_cast<double>(static_cast<float>(slider->value()) / 100.0f) + 0.1;
  Console::print(shortest(speed));
  updateFireButtons();
}

std::vector<std::shared_ptr<FireButton>*> BluetoothUIViewController::fireSlots() {
  return {&fireUp, &fireDown, &fireLeft, &fireRight, &fireA, &fireB};
}

void BluetoothUIViewController::updateFireButtons() {
  if (!blePeripheral || !bleCharacteristic) return;
  const std::weak_ptr<ui::Button>* buttons[] = {&btnGameUp,    &btnGameDown, &btnGameLeft,
                                                &btnGameRight, &btnGameA,    &btnGameB};
  auto slots = fireSlots();
  for (std::size_t key = 0; key < slots.size(); ++key) {
    auto& slot = *slots[key];
    if (!slot) {
      auto button = buttons[key]->lock();
      if (!button) continue;
      slot = FireButton::make(button, std::to_string(key), blePeripheral, bleCharacteristic, speed);
      continue;
    }
    slot->blePeripheral = blePeripheral;
    slot->bleCharacteristic = bleCharacteristic;
    slot->speed = speed;
  }
}

void BluetoothUIViewController::stopFireButtons() {
  for (auto* slot : fireSlots()) {
    if (*slot) (*slot)->stop();
  }
}

void BluetoothUIViewController::pressGameButton(const std::weak_ptr<ui::Button>& button,
                                                std::string_view command,
                                                std::shared_ptr<FireButton>& slot) {
  playMediumImpact();
  // The key's sender, registered on its button when FFE1 was found, writes on the touch
  // itself; a press only makes sure it is there.
  auto key = button.lock();
  if (slot || !key || !blePeripheral || !bleCharacteristic) return;
  slot = FireButton::make(key, std::string(command), blePeripheral, bleCharacteristic, speed);
}

void BluetoothUIViewController::gameUp() {
  pressGameButton(btnGameUp, "0", fireUp);
}
void BluetoothUIViewController::gameDown() {
  pressGameButton(btnGameDown, "1", fireDown);
}
void BluetoothUIViewController::gameLeft() {
  pressGameButton(btnGameLeft, "2", fireLeft);
}
void BluetoothUIViewController::gameRight() {
  pressGameButton(btnGameRight, "3", fireRight);
}
void BluetoothUIViewController::gameA() {
  pressGameButton(btnGameA, "4", fireA);
}
void BluetoothUIViewController::gameB() {
  pressGameButton(btnGameB, "5", fireB);
}

void BluetoothUIViewController::toggleTomato() {
  playMediumImpact();
  auto tomato = viewTomato.lock();
  if (!tomato) return;
  const bool shown = tomato->isHidden();
  tomato->setHidden(!shown);
  sendCommand(shown ? "C" : "T");
}

void BluetoothUIViewController::changeTomatoCycles() {
  auto slider = sliderTomato.lock();
  if (!slider) return;
  const double value = std::trunc(static_cast<double>(static_cast<float>(slider->value())));
  const long long cycles = std::isfinite(value) ? static_cast<long long>(value) : 0;
  const long long minutes = cycles * 130;
  if (auto label = labelTomato.lock()) {
    label->setText(std::to_string(cycles) + (cycles == 1 ? " Cycle" : " Cycles") + ", " +
                   std::to_string(minutes / 60 % 24) + " h " + std::to_string(minutes % 60) +
                   " mins");
  }
  sendCommand(std::to_string(cycles));
}

void BluetoothUIViewController::toggleTomatoPlay() {
  playMediumImpact();
  isPlay = !isPlay;
  if (auto play = btnTomatoPlay.lock()) {
    play->setImage(ui::Image::named(isPlay ? "pause" : "play"), ui::ControlState::normal);
  }
  sendCommand(isPlay ? "s" : "p");
}

}  // namespace corvane::app

/*
 * Drives the device screen. The life-cycle hooks set up the buttons and start the station link
 * with the screen as its observer and Bluetooth delegate. The link's reports update the header,
 * the readings and which controls are enabled, and the actions turn taps into command strings sent
 * through the link. Commands take two paths: sendCommand needs a live connection, while
 * writeCommand needs only a peripheral and a characteristic. The six game keys get auto-repeat
 * senders held in fireUp through fireB. These are made once per screen, refreshed when the
 * characteristic is found or the speed changes, and stopped when the screen disappears or is
 * destroyed.
 */
#include "Corvane/device/BluetoothUIViewController.h"

#include <charconv>
#include <cmath>

#include "Corvane/device/StationReading.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/Console.h"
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
  // Thirty-two bytes hold the shortest form of any double; on failure the result is an empty
  // string.
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

BluetoothUIViewController::BluetoothUIViewController() = default;
BluetoothUIViewController::~BluetoothUIViewController() {
  // Stops any held key's repeat, so no sender's timer goes on writing after the screen is gone.
  stopFireButtons();
}

// --- life cycle ---

void BluetoothUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  setupUI();
  // shared_from_this needs the screen to be owned by a shared_ptr already, as makeBluetoothScene
  // does. Each pointer below shares that ownership but points at one base of the screen.
  auto self = shared_from_this();
  link_->start(std::shared_ptr<StationLinkObserver>(self, static_cast<StationLinkObserver*>(this)),
               std::shared_ptr<bluetooth::CentralManagerDelegate>(
                   self, static_cast<bluetooth::CentralManagerDelegate*>(this)),
               std::shared_ptr<bluetooth::PeripheralDelegate>(
                   self, static_cast<bluetooth::PeripheralDelegate*>(this)));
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

void BluetoothUIViewController::setupUI() {
  for (const auto* button : {&btnBack, &btnWatchMode, &btnTempMode, &btnGameShow, &btnSpeed,
                             &btnTomato, &btnWeather, &btnAbout, &btnTomatoPlay}) {
    if (auto b = button->lock()) b->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
  }
  if (auto unit = imageTemperatureUnit.lock()) {
    // The icon follows the setting read when the screen was made, the same value handed to the
    // link's constructor.
    unit->setImageNamed(isFahrenheit() ? "031-fahrenheit" : "031-celsius");
  }
}

void BluetoothUIViewController::updateConnectionUI(bool connected) {
  // Back, speed, weather and about stay usable without a connection; only the station's own
  // controls follow it.
  for (const auto* button : {&btnWatchMode, &btnTempMode, &btnGameShow, &btnTomato, &btnGameA,
                             &btnGameB, &btnGameUp, &btnGameDown, &btnGameLeft, &btnGameRight}) {
    setEnabled(*button, connected);
  }
  setHidden(imageTemperatureUnit, !connected);
  setHidden(labelHumidityUnit, !connected);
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

// --- what the link reports ---

void BluetoothUIViewController::stationSearching(bool searching) {
  if (auto header = headerView.lock()) header->setLoading(searching);
}

void BluetoothUIViewController::stationCharacteristicFound() {
  // Senders are made before the time sync goes out; the empty mode is not "W", so it selects
  // temperature mode.
  updateFireButtons();
  sendTimeSync("");
}

void BluetoothUIViewController::stationReadingArrived(const StationReading& reading) {
  if (auto label = labelTemperature.lock()) label->setText(reading.temperature);
  if (auto label = labelHumidity.lock()) label->setText(reading.humidity);
}

// --- commands ---

void BluetoothUIViewController::toggleGamePad() {
  playMediumImpact();
  auto game = viewGame.lock();
  if (!game) return;
  // shown is true when the pad was hidden and is now being opened. Opening hides the readings and
  // mode buttons, shows the speed key, plays the brick sound and writes "G". Closing reverses
  // this, also hides the slider, and writes "T". The pomodoro panel is hidden either way.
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
  // writeCommand skips the connection check, so the letter goes out whenever a peripheral and
  // characteristic are known.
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
  // Without both, no sender can be made or refreshed; stationCharacteristicFound calls this again
  // once they exist.
  if (!link_->blePeripheral() || !link_->bleCharacteristic()) return;
  const std::weak_ptr<ui::Button>* buttons[] = {&btnGameUp,    &btnGameDown, &btnGameLeft,
                                                &btnGameRight, &btnGameA,    &btnGameB};
  auto slots = fireSlots();
  // The slot index doubles as the command, so up, down, left, right, A and B send "0" to "5", the
  // same strings gameUp to gameB pass.
  for (std::size_t key = 0; key < slots.size(); ++key) {
    auto& slot = *slots[key];
    if (!slot) {
      auto button = buttons[key]->lock();
      if (!button) continue;
      slot = FireButton::make(button, std::to_string(key), link_->blePeripheral(),
                              link_->bleCharacteristic(), speed);
      continue;
    }
    // An existing sender is refreshed rather than replaced, so its button keeps a single set of
    // touch targets.
    slot->blePeripheral = link_->blePeripheral();
    slot->bleCharacteristic = link_->bleCharacteristic();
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
  // Nothing is written here; if a sender already exists, or the button or link is missing, the
  // press only gives haptic feedback.
  if (slot || !key || !link_->blePeripheral() || !link_->bleCharacteristic()) return;
  slot = FireButton::make(key, std::string(command), link_->blePeripheral(),
                          link_->bleCharacteristic(), speed);
}

void BluetoothUIViewController::toggleTomato() {
  playMediumImpact();
  auto tomato = viewTomato.lock();
  if (!tomato) return;
  const bool shown = tomato->isHidden();
  tomato->setHidden(!shown);
  // Opening the panel sends "C" and closing it sends "T"; both are dropped without a connection.
  sendCommand(shown ? "C" : "T");
}

void BluetoothUIViewController::changeTomatoCycles() {
  auto slider = sliderTomato.lock();
  if (!slider) return;
  const double value = std::trunc(static_cast<double>(static_cast<float>(slider->value())));
  // A non-finite slider value counts as zero cycles.
  const long long cycles = std::isfinite(value) ? static_cast<long long>(value) : 0;
  // Each cycle counts as 130 minutes. For example, 2 cycles give 260 minutes, shown as "2 Cycles,
  // 4 h 20 mins", and "2" is sent.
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
  // The flag and icon change even when the command is dropped for lack of a connection; "s" goes
  // out on play and "p" on pause.
  isPlay = !isPlay;
  if (auto play = btnTomatoPlay.lock()) {
    play->setImage(ui::Image::named(isPlay ? "pause" : "play"), ui::ControlState::normal);
  }
  sendCommand(isPlay ? "s" : "p");
}

}  // namespace corvane::app

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/device/FireButton.h"
#include "Corvane/device/StationLink.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "platform/bluetooth/CentralManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/Slider.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_BLUETOOTH_OUTLETS(X)     \
  X(HeaderUIView, headerView)            \
  X(ui::Button, btnBack)                 \
  X(ui::Label, labelTemperature)         \
  X(ui::Label, labelHumidity)            \
  X(ui::Label, labelDewpoint)            \
  X(ui::Label, labelHumidityUnit)        \
  X(ui::ImageView, imageTemperatureUnit) \
  X(ui::Button, btnWatchMode)            \
  X(ui::Button, btnTempMode)             \
  X(ui::View, viewGame)                  \
  X(ui::Button, btnGameShow)             \
  X(ui::Button, btnGameUp)               \
  X(ui::Button, btnGameDown)             \
  X(ui::Button, btnGameLeft)             \
  X(ui::Button, btnGameRight)            \
  X(ui::Button, btnGameA)                \
  X(ui::Button, btnGameB)                \
  X(ui::Button, btnSpeed)                \
  X(ui::Slider, sliderSpeed)             \
  X(ui::Button, btnTomato)               \
  X(ui::Button, btnWeather)              \
  X(ui::Button, btnAbout)                \
  X(ui::View, viewTomato)                \
  X(ui::Label, labelTomato)              \
  X(ui::Button, btnTomatoPlay)           \
  X(ui::Slider, sliderTomato)

// The station's device screen: it shows the temperature and humidity a station notifies (°C or
// °F, after the app's setting read once at creation) and sends the commands of its mode
// buttons, game pad and pomodoro panel. The screen is the delegate of its central manager and
// of the connected station, and forwards their callbacks to its station link, which does the
// Bluetooth work and writes the commands; the link tells the screen what to show.
//
// Releasing the screen ends the link. Outlets are weak; every callback comes on the main loop.
// Main thread.
class BluetoothUIViewController : public BaseUIViewController,
                                  public bluetooth::CentralManagerDelegate,
                                  public bluetooth::PeripheralDelegate,
                                  private StationLinkObserver {
 public:
  static constexpr std::string_view kInfoPageChinese = "https://corvane.app/station/zh-hans/";
  static constexpr std::string_view kInfoPageEnglish = "https://corvane.app/station/en/";

  BluetoothUIViewController();
  ~BluetoothUIViewController() override;

  CORVANE_SCENE_OUTLETS(CORVANE_BLUETOOTH_OUTLETS)

  // The link's state, by the names the screen gives it.
  const std::shared_ptr<bluetooth::CentralManager>& bleCentralManager() const {
    return link_->bleCentralManager();
  }
  const std::shared_ptr<bluetooth::Peripheral>& blePeripheral() const {
    return link_->blePeripheral();
  }
  const std::shared_ptr<bluetooth::Characteristic>& bleCharacteristic() const {
    return link_->bleCharacteristic();
  }
  bool isConnected() const { return link_->isConnected(); }
  const StationLink& stationLink() const { return *link_; }
  SettingUtility settingUtility;
  double speed = 0.1;
  std::shared_ptr<FireButton> fireUp;
  std::shared_ptr<FireButton> fireDown;
  std::shared_ptr<FireButton> fireLeft;
  std::shared_ptr<FireButton> fireRight;
  std::shared_ptr<FireButton> fireA;
  std::shared_ptr<FireButton> fireB;
  bool isPlay = false;

  bool isFahrenheit() const { return settingUtility.temperature == "temperature_f"; }

  // Life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override { BaseUIViewController::didReceiveMemoryWarning(); }

  virtual void setupUI();
  virtual void updateConnectionUI(bool connected);
  // "W" selects watch mode, anything else temperature mode. Only while connected.
  virtual void sendTimeSync(std::string_view mode) { link_->sendTimeSync(mode); }
  // The write path with the connection check.
  virtual void sendCommand(std::string_view command) { link_->sendCommand(command); }
  virtual void toggleGamePad();
  virtual void toggleSpeedSlider();
  virtual void changeSpeed();
  virtual void gameUp() { pressGameButton(btnGameUp, "0", fireUp); }
  virtual void gameDown() { pressGameButton(btnGameDown, "1", fireDown); }
  virtual void gameLeft() { pressGameButton(btnGameLeft, "2", fireLeft); }
  virtual void gameRight() { pressGameButton(btnGameRight, "3", fireRight); }
  virtual void gameA() { pressGameButton(btnGameA, "4", fireA); }
  virtual void gameB() { pressGameButton(btnGameB, "5", fireB); }
  // The write path without the connection check.
  virtual void writeCommand(std::string_view command) { link_->writeCommand(command); }
  virtual void toggleTomato();
  virtual void changeTomatoCycles();
  virtual void toggleTomatoPlay();
  void pressGameButton(const std::weak_ptr<ui::Button>& button, std::string_view command,
                       std::shared_ptr<FireButton>& slot);

  // Actions of the scene.
  void actionBack();
  void actionWeather() {}
  void actionAbout();
  void actionWatchMode();
  void actionTempMode();
  void actionGameShow() { toggleGamePad(); }
  void actionSpeedShow() { toggleSpeedSlider(); }
  void actionSpeedChange() { changeSpeed(); }
  void actionGameUp() { gameUp(); }
  void actionGameDown() { gameDown(); }
  void actionGameLeft() { gameLeft(); }
  void actionGameRight() { gameRight(); }
  void actionGameA() { gameA(); }
  void actionGameB() { gameB(); }
  void actionTomato() { toggleTomato(); }
  void actionTomatoChange() { changeTomatoCycles(); }
  void actionTomatoPlay() { toggleTomatoPlay(); }

  // CentralManagerDelegate and PeripheralDelegate: the station link does the work.
  void didUpdateState(bluetooth::CentralManager& central) override {
    link_->didUpdateState(central);
  }
  void didDiscover(bluetooth::CentralManager& central,
                   const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                   const bluetooth::AdvertisementData& advertisement, int rssi) override {
    link_->didDiscover(central, peripheral, advertisement, rssi);
  }
  void didConnect(bluetooth::CentralManager& central,
                  const std::shared_ptr<bluetooth::Peripheral>& peripheral) override {
    link_->didConnect(central, peripheral);
  }
  void didFailToConnect(bluetooth::CentralManager& central,
                        const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                        const std::optional<foundation::Error>& error) override {
    link_->didFailToConnect(central, peripheral, error);
  }
  void didDisconnectPeripheral(bluetooth::CentralManager& central,
                               const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                               const std::optional<foundation::Error>& error) override {
    link_->didDisconnectPeripheral(central, peripheral, error);
  }
  void willRestoreState(bluetooth::CentralManager& central,
                        const std::map<std::string, std::string>& state) override {
    link_->willRestoreState(central, state);
  }
  void didDiscoverServices(bluetooth::Peripheral& peripheral,
                           const std::optional<foundation::Error>& error) override {
    link_->didDiscoverServices(peripheral, error);
  }
  void didDiscoverCharacteristicsFor(bluetooth::Peripheral& peripheral, bluetooth::Service& service,
                                     const std::optional<foundation::Error>& error) override {
    link_->didDiscoverCharacteristicsFor(peripheral, service, error);
  }
  void didUpdateNotificationStateFor(bluetooth::Peripheral& peripheral,
                                     bluetooth::Characteristic& characteristic,
                                     const std::optional<foundation::Error>& error) override {
    link_->didUpdateNotificationStateFor(peripheral, characteristic, error);
  }
  void didUpdateValueFor(bluetooth::Peripheral& peripheral,
                         bluetooth::Characteristic& characteristic,
                         const std::optional<foundation::Error>& error) override {
    link_->didUpdateValueFor(peripheral, characteristic, error);
  }
  void didWriteValueFor(bluetooth::Peripheral& peripheral,
                        bluetooth::Characteristic& characteristic,
                        const std::optional<foundation::Error>& error) override {
    link_->didWriteValueFor(peripheral, characteristic, error);
  }

 private:
  // StationLinkObserver
  void stationConnectionChanged(bool connected) override { updateConnectionUI(connected); }
  void stationSearching(bool searching) override;
  void stationCharacteristicFound() override;
  void stationLinkLost() override { stopFireButtons(); }
  void stationReadingArrived(const StationReading& reading) override;

  // The six keys' senders follow the link's peripheral and characteristic and the speed.
  void updateFireButtons();
  void stopFireButtons();
  std::vector<std::shared_ptr<FireButton>*> fireSlots();

  // After settingUtility: the link's unit is the screen's.
  std::shared_ptr<StationLink> link_ = std::make_shared<StationLink>(isFahrenheit());
};

}  // namespace corvane::app

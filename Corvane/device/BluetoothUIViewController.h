#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/device/FireButton.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "platform/bluetooth/CentralManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace corvane::app {

// The station's device screen and the app's Bluetooth LE central. It scans for service
// FFE0, connects to the first station whose name begins with "Corvane", finds its
// characteristic FFE1, sets its clock, shows the temperature and humidity it notifies (°C or
// °F, after the app's setting read once at creation), reconnects at once after a lost link,
// and sends the commands of its mode buttons, game pad and pomodoro panel as text writes
// without response.
//
// One station at a time: once a connection attempt is under way, callbacks, characteristics
// and values of other peripherals are ignored and other stations are not connected. The
// screen owns its central manager; releasing the screen ends the link. Outlets are weak;
// every callback comes on the main loop. Main thread.
class BluetoothUIViewController : public BaseUIViewController,
                                  public bluetooth::CentralManagerDelegate,
                                  public bluetooth::PeripheralDelegate {
 public:
  static constexpr std::string_view kInfoPageChinese = "https://corvane.app/station/zh-hans/";
  static constexpr std::string_view kInfoPageEnglish = "https://corvane.app/station/en/";

  BluetoothUIViewController();
  ~BluetoothUIViewController() override;

  std::weak_ptr<HeaderUIView> headerView;
  std::weak_ptr<ui::Button> btnBack;
  std::weak_ptr<ui::Label> labelTemperature;
  std::weak_ptr<ui::Label> labelHumidity;
  std::weak_ptr<ui::Label> labelDewpoint;
  std::weak_ptr<ui::Label> labelHumidityUnit;
  std::weak_ptr<ui::ImageView> imageTemperatureUnit;
  std::weak_ptr<ui::Button> btnWatchMode;
  std::weak_ptr<ui::Button> btnTempMode;
  std::weak_ptr<ui::View> viewGame;
  std::weak_ptr<ui::Button> btnGameShow;
  std::weak_ptr<ui::Button> btnGameUp;
  std::weak_ptr<ui::Button> btnGameDown;
  std::weak_ptr<ui::Button> btnGameLeft;
  std::weak_ptr<ui::Button> btnGameRight;
  std::weak_ptr<ui::Button> btnGameA;
  std::weak_ptr<ui::Button> btnGameB;
  std::weak_ptr<ui::Button> btnSpeed;
  std::weak_ptr<ui::Slider> sliderSpeed;
  std::weak_ptr<ui::Button> btnTomato;
  std::weak_ptr<ui::Button> btnWeather;
  std::weak_ptr<ui::Button> btnAbout;
  std::weak_ptr<ui::View> viewTomato;
  std::weak_ptr<ui::Label> labelTomato;
  std::weak_ptr<ui::Button> btnTomatoPlay;
  std::weak_ptr<ui::Slider> sliderTomato;

  std::shared_ptr<bluetooth::CentralManager> bleCentralManager;
  std::shared_ptr<bluetooth::Peripheral> blePeripheral;
  std::shared_ptr<bluetooth::Characteristic> bleCharacteristic;
  const std::string bleNamePrefix = "Corvane";
  const std::vector<bluetooth::UUID> bleServiceUUID = {bluetooth::UUID("FFE0")};
  const std::vector<bluetooth::UUID> bleCharacteristicUUID = {bluetooth::UUID("FFE1")};
  bool isConnected = false;
  SettingUtility settingUtility;
  double speed = 0.1;
  std::shared_ptr<FireButton> fireUp;
  std::shared_ptr<FireButton> fireDown;
  std::shared_ptr<FireButton> fireLeft;
  std::shared_ptr<FireButton> fireRight;
  std::shared_ptr<FireButton> fireA;
  std::shared_ptr<FireButton> fireB;
  bool isPlay = false;

  bool isFahrenheit() const;

  // Life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  virtual void setupUI();
  virtual void updateConnectionUI(bool connected);
  // "W" selects watch mode, anything else temperature mode. Only while connected.
  virtual void sendTimeSync(std::string_view mode);
  // The write path with the connection check.
  virtual void sendCommand(std::string_view command);
  virtual void toggleGamePad();
  virtual void toggleSpeedSlider();
  virtual void changeSpeed();
  virtual void gameUp();
  virtual void gameDown();
  virtual void gameLeft();
  virtual void gameRight();
  virtual void gameA();
  virtual void gameB();
  // The write path without the connection check.
  virtual void writeCommand(std::string_view command);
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

  // CentralManagerDelegate
  void didUpdateState(bluetooth::CentralManager& central) override;
  void didDiscover(bluetooth::CentralManager& central,
                   const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                   const bluetooth::AdvertisementData& advertisement, int rssi) override;
  void didConnect(bluetooth::CentralManager& central,
                  const std::shared_ptr<bluetooth::Peripheral>& peripheral) override;
  void didFailToConnect(bluetooth::CentralManager& central,
                        const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                        const std::optional<foundation::Error>& error) override;
  void didDisconnectPeripheral(bluetooth::CentralManager& central,
                               const std::shared_ptr<bluetooth::Peripheral>& peripheral,
                               const std::optional<foundation::Error>& error) override;
  void willRestoreState(bluetooth::CentralManager& central,
                        const std::map<std::string, std::string>& state) override;

  // PeripheralDelegate
  void didDiscoverServices(bluetooth::Peripheral& peripheral,
                           const std::optional<foundation::Error>& error) override;
  void didDiscoverCharacteristicsFor(bluetooth::Peripheral& peripheral, bluetooth::Service& service,
                                     const std::optional<foundation::Error>& error) override;
  void didUpdateNotificationStateFor(bluetooth::Peripheral& peripheral,
                                     bluetooth::Characteristic& characteristic,
                                     const std::optional<foundation::Error>& error) override;
  void didUpdateValueFor(bluetooth::Peripheral& peripheral,
                         bluetooth::Characteristic& characteristic,
                         const std::optional<foundation::Error>& error) override;
  void didWriteValueFor(bluetooth::Peripheral& peripheral,
                        bluetooth::Characteristic& characteristic,
                        const std::optional<foundation::Error>& error) override;

 private:
  // Whether a callback is about the station this screen connects to.
  bool isOurs(const bluetooth::Peripheral& peripheral) const;
  // The six keys' senders follow the stored peripheral, characteristic and speed.
  void updateFireButtons();
  void stopFireButtons();
  void startLoading(bool animating);
  std::vector<std::shared_ptr<FireButton>*> fireSlots();

  // A connect was asked for blePeripheral and has not failed.
  bool attemptUnderWay_ = false;
};

}  // namespace corvane::app

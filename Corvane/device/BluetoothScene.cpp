#include "Corvane/device/BluetoothScene.h"

#include <string>

#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace corvane::app {

namespace {

using ui::Rect;

constexpr double kWidth = 390;
constexpr double kHeight = 844;
constexpr double kHeaderHeight = 44;

ui::Color hex(unsigned rgb) {
  return ui::Color::rgba8(static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff),
                          static_cast<int>(rgb & 0xff));
}
const ui::Color kSky = hex(0x171d44);
const ui::Color kText = hex(0xf2f4ff);
const ui::Color kKey = hex(0x3a4690);
const ui::Color kKeyBorder = hex(0x7f8ee0);

template <class T>
std::shared_ptr<T> add(ui::View& parent, std::shared_ptr<T> view, Rect frame) {
  view->setFrame(frame);
  parent.addSubview(view);
  return view;
}

std::shared_ptr<ui::Label> label(ui::View& parent, Rect frame, double size, std::string text = {}) {
  auto l = add(parent, ui::Label::make(), frame);
  l->setFont(ui::Font::namedOrSystem("Minecraft", size));
  l->setTextColor(kText);
  l->setTextAlignment(ui::TextAlignment::center);
  if (!text.empty()) l->setText(text);
  return l;
}

std::shared_ptr<ui::Button> key(ui::View& parent, Rect frame, const char* image,
                                std::string title = {}) {
  auto b = add(parent, ui::Button::make(), frame);
  b->setBackgroundColor(kKey);
  b->layer().borderWidth = 2;
  b->layer().borderColor = kKeyBorder;
  b->layer().cornerRadius = 4;
  if (image) b->setImage(ui::Image::named(image), ui::ControlState::normal);
  if (!title.empty()) {
    b->setTitle(title, ui::ControlState::normal);
    b->titleLabel()->setFont(ui::Font::namedOrSystem("Minecraft", 16));
  }
  return b;
}

std::shared_ptr<HeaderUIView> header(ui::View& root) {
  return add(root, HeaderUIView::make(), Rect::make(0, 0, kWidth, kHeaderHeight));
}

template <class Screen>
void wire(Screen& screen, const std::shared_ptr<ui::Control>& control, ui::ControlEvent event,
          void (Screen::*action)()) {
  std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(screen.shared_from_this());
  control->addTarget(std::static_pointer_cast<const void>(screen.shared_from_this()), event,
                     [weak, action](ui::Control&) {
                       if (auto self = weak.lock()) ((*self).*action)();
                     });
}

}  // namespace

std::shared_ptr<BluetoothMainUIViewController> makeBluetoothMainScene() {
  auto screen = std::make_shared<BluetoothMainUIViewController>();
  auto root = ui::View::make(Rect::make(0, 0, kWidth, kHeight));
  root->setBackgroundColor(kSky);
  screen->headerView = header(*root);
  auto back = key(*root, Rect::make(16, 60, 44, 44), "038-cancel");
  screen->btnBack = back;
  screen->labelCorvaneStation1 =
      label(*root, Rect::make(16, 200, kWidth - 32, 40), 28, "Corvane Station");
  auto open = key(*root, Rect::make(kWidth / 2 - 48, 300, 96, 96), "047-bluetooth");
  wire<BluetoothMainUIViewController>(*screen, back, ui::ControlEvent::touchUpInside,
                                      &BluetoothMainUIViewController::actionBack);
  wire<BluetoothMainUIViewController>(*screen, open, ui::ControlEvent::touchUpInside,
                                      &BluetoothMainUIViewController::actionShowBluetooth1);
  screen->setView(root);
  return screen;
}

std::shared_ptr<BluetoothUIViewController> makeBluetoothScene() {
  using S = BluetoothUIViewController;
  auto screen = std::make_shared<S>();
  auto root = ui::View::make(Rect::make(0, 0, kWidth, kHeight));
  root->setBackgroundColor(kSky);
  auto& s = *screen;
  s.headerView = header(*root);
  auto back = key(*root, Rect::make(16, 60, 44, 44), "038-cancel");
  s.btnBack = back;

  // Readings.
  s.labelTemperature = label(*root, Rect::make(40, 150, 220, 80), 64, "--");
  s.imageTemperatureUnit = add(*root, ui::ImageView::make(), Rect::make(270, 166, 48, 48));
  s.labelHumidity = label(*root, Rect::make(40, 240, 220, 60), 40, "--");
  s.labelHumidityUnit = label(*root, Rect::make(270, 250, 48, 40), 28, "%");
  s.labelDewpoint = label(*root, Rect::make(40, 304, 310, 24), 14);

  // Mode buttons and panels' switches.
  auto watch = key(*root, Rect::make(24, 360, 100, 44), nullptr, "Watch");
  auto temp = key(*root, Rect::make(145, 360, 100, 44), nullptr, "Temp");
  auto tomato = key(*root, Rect::make(266, 360, 100, 44), nullptr, "Timer");
  auto gameShow = key(*root, Rect::make(24, 780, 44, 44), nullptr, "G");
  auto weather = key(*root, Rect::make(173, 780, 44, 44), "031-sun");
  auto about = key(*root, Rect::make(322, 780, 44, 44), "044-info");
  s.btnWatchMode = watch;
  s.btnTempMode = temp;
  s.btnTomato = tomato;
  s.btnGameShow = gameShow;
  s.btnWeather = weather;
  s.btnAbout = about;

  // The game pad.
  auto game = add(*root, ui::View::make(), Rect::make(16, 430, kWidth - 32, 320));
  game->setHidden(true);
  s.viewGame = game;
  s.btnGameUp = key(*game, Rect::make(84, 20, 64, 64), nullptr, "^");
  s.btnGameLeft = key(*game, Rect::make(16, 92, 64, 64), nullptr, "<");
  s.btnGameRight = key(*game, Rect::make(152, 92, 64, 64), nullptr, ">");
  s.btnGameDown = key(*game, Rect::make(84, 164, 64, 64), nullptr, "v");
  s.btnGameA = key(*game, Rect::make(280, 60, 64, 64), nullptr, "A");
  s.btnGameB = key(*game, Rect::make(240, 140, 64, 64), nullptr, "B");
  auto speedButton = key(*root, Rect::make(24, 60, 100, 44), nullptr, "Speed");
  speedButton->setHidden(true);
  s.btnSpeed = speedButton;
  auto speedSlider = add(*root, ui::Slider::make(), Rect::make(140, 64, 230, 36));
  speedSlider->setRange(0, 100);
  speedSlider->setHidden(true);
  s.sliderSpeed = speedSlider;

  // The pomodoro panel.
  auto panel = add(*root, ui::View::make(), Rect::make(16, 430, kWidth - 32, 300));
  panel->setHidden(true);
  s.viewTomato = panel;
  s.labelTomato = label(*panel, Rect::make(0, 20, kWidth - 32, 30), 18, "1 Cycle, 2 h 10 mins");
  auto cycles = add(*panel, ui::Slider::make(), Rect::make(20, 70, kWidth - 72, 36));
  cycles->setRange(1, 12);
  cycles->setValue(1);
  s.sliderTomato = cycles;
  auto play = key(*panel, Rect::make((kWidth - 32) / 2 - 32, 130, 64, 64), "play");
  s.btnTomatoPlay = play;

  // Until the central says otherwise there is no link: the link's controls start off.
  for (const auto& control : {watch, temp, gameShow, tomato}) control->setEnabled(false);
  for (const auto* button :
       {&s.btnGameUp, &s.btnGameDown, &s.btnGameLeft, &s.btnGameRight, &s.btnGameA, &s.btnGameB}) {
    button->lock()->setEnabled(false);
  }
  s.imageTemperatureUnit.lock()->setHidden(true);
  s.labelHumidityUnit.lock()->setHidden(true);

  using E = ui::ControlEvent;
  wire<S>(s, back, E::touchUpInside, &S::actionBack);
  wire<S>(s, watch, E::touchUpInside, &S::actionWatchMode);
  wire<S>(s, temp, E::touchUpInside, &S::actionTempMode);
  wire<S>(s, gameShow, E::touchUpInside, &S::actionGameShow);
  wire<S>(s, weather, E::touchUpInside, &S::actionWeather);
  wire<S>(s, about, E::touchUpInside, &S::actionAbout);
  wire<S>(s, speedButton, E::touchUpInside, &S::actionSpeedShow);
  wire<S>(s, speedSlider, E::valueChanged, &S::actionSpeedChange);
  wire<S>(s, tomato, E::touchUpInside, &S::actionTomato);
  wire<S>(s, cycles, E::valueChanged, &S::actionTomatoChange);
  wire<S>(s, play, E::touchUpInside, &S::actionTomatoPlay);
  // The keys' actions come with the touch itself; their senders answer the same touch.
  wire<S>(s, s.btnGameUp.lock(), E::touchDown, &S::actionGameUp);
  wire<S>(s, s.btnGameDown.lock(), E::touchDown, &S::actionGameDown);
  wire<S>(s, s.btnGameLeft.lock(), E::touchDown, &S::actionGameLeft);
  wire<S>(s, s.btnGameRight.lock(), E::touchDown, &S::actionGameRight);
  wire<S>(s, s.btnGameA.lock(), E::touchDown, &S::actionGameA);
  wire<S>(s, s.btnGameB.lock(), E::touchDown, &S::actionGameB);
  screen->setView(root);
  return screen;
}

void registerBluetoothScenes() {
  const std::string main(ui::Storyboard::kMainName);
  ui::Storyboard::registerScene(main, "BluetoothMainUIViewController",
                                [] { return makeBluetoothMainScene(); });
  ui::Storyboard::registerScene(main, "BluetoothUIViewController",
                                [] { return makeBluetoothScene(); });
}

}  // namespace corvane::app

#include "Corvane/main/MainScene.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/OfflineGeocoder.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/net/WaitingHttpTransport.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace corvane::app {

namespace {

using ui::Rect;

// The scene is drawn for a 390 x 844 phone. On a pad every frame is stretched to the larger
// screen; pixel icons keep whole multiples of their 16-pixel grid so they stay crisp.
constexpr double kWidth = 390;
constexpr double kHeight = 844;
constexpr double kPagerHeight = 360;
constexpr double kHourPagerHeight = 210;
constexpr double kMargin = 16;
constexpr double kInner = kWidth - 2 * kMargin;
constexpr double kButtonSize = 44;
constexpr double kButtonStep = 53;
constexpr double kButtonY = 784;

// The night-sky palette.
ui::Color hex(unsigned rgb, double alpha = 1.0) {
  return ui::Color::rgba8(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                          static_cast<int>(rgb & 0xff), static_cast<int>(alpha * 255));
}
const ui::Color kText = hex(0xf2f4ff);
const ui::Color kDimText = hex(0xa8b2e0);
const ui::Color kAccent = hex(0xffd866);
const ui::Color kPanel = hex(0xffffff, 0.06);
const ui::Color kPanelBorder = hex(0xffffff, 0.16);
const ui::Color kKey = hex(0x3a4690);
const ui::Color kKeyBorder = hex(0x7f8ee0);
// Bands of the sky from the top of the screen down, drawn as hard steps, as pixel art does.
constexpr unsigned kSkyBands[] = {0x0e1230, 0x121739, 0x171d44, 0x1c234f,
                                  0x222959, 0x292f63, 0x31366c, 0x3a3c73};

using ViewMap = std::unordered_map<std::string, std::shared_ptr<ui::View>>;

class SceneBuilder {
 public:
  SceneBuilder(const ViewMap& views, ui::Size screen, bool pad)
      : views_(views),
        sx_(screen.width / kWidth),
        sy_(screen.height / kHeight),
        pad_(pad),
        drop_(pad ? 24 : 0) {}

  // A frame of the phone design, stretched to the screen.
  Rect frame(double x, double y, double w, double h) const {
    return Rect::make(std::round(x * sx_), std::round(y * sy_), std::round(w * sx_),
                      std::round(h * sy_));
  }
  // A square for a 16-pixel picture `side` points wide on the phone, centred where the
  // stretched square would be, in whole multiples of the picture's pixels.
  Rect iconFrame(double x, double y, double side) const {
    const Rect box = frame(x, y, side, side);
    const double grid = std::max(1.0, std::round(side * std::min(sx_, sy_) / 16)) * 16;
    return Rect::make(std::round(box.midX() - grid / 2), std::round(box.midY() - grid / 2), grid,
                      grid);
  }
  double fontSize(double phoneSize) const { return std::round(phoneSize * sy_); }

  std::shared_ptr<ui::View> view(const std::string& name) const { return views_.at(name); }

  ui::View& place(const std::string& name, ui::View& parent, Rect frame) const {
    const auto& view = views_.at(name);
    view->setFrame(frame);
    parent.addSubview(view);
    return *view;
  }

  // A label of the scene: its storyboard font (the screen turns it into its pixel font at
  // this size), colour and alignment.
  ui::Label& label(const std::string& name, ui::View& parent, Rect frame, double size,
                   ui::Color color = kText,
                   ui::TextAlignment alignment = ui::TextAlignment::left) const {
    auto& text = static_cast<ui::Label&>(place(name, parent, frame));
    text.setFont(ui::Font::system(fontSize(size)));
    text.setTextColor(color);
    text.setTextAlignment(alignment);
    return text;
  }

  void picture(const std::string& name, ui::View& parent, Rect frame) const {
    auto& image = place(name, parent, frame);
    image.setContentMode(ui::ContentMode::scaleAspectFit);
  }

  // A decoration of the scene that no outlet refers to.
  static std::shared_ptr<ui::View> plate(ui::View& parent, Rect frame, ui::Color fill,
                                         double radius = 0) {
    auto view = ui::View::make(frame);
    view->setBackgroundColor(fill);
    view->layer().cornerRadius = radius;
    view->setUserInteractionEnabled(false);
    parent.addSubview(view);
    return view;
  }
  void panel(ui::View& view) const {
    view.setBackgroundColor(kPanel);
    view.layer().cornerRadius = 8;
    view.layer().borderWidth = 2;
    view.layer().borderColor = kPanelBorder;
  }
  void decorIcon(ui::View& parent, Rect frame, std::string_view image) const {
    auto view = ui::ImageView::make(frame);
    view->setImageNamed(image);
    view->setContentMode(ui::ContentMode::scaleAspectFit);
    parent.addSubview(view);
  }
  void key(ui::Button& button, std::string_view image) const {
    button.setBackgroundColor(kKey);
    button.layer().cornerRadius = 6;
    button.layer().borderWidth = 2;
    button.layer().borderColor = kKeyBorder;
    // The icon's 16 pixels drawn twice (three times on a pad) their size, centred.
    const double grid = std::max(1.0, std::round(2 * std::min(sx_, sy_))) * 16;
    const double inset = (button.frame().width() - grid) / 2;
    const double insetY = (button.frame().height() - grid) / 2;
    button.imageEdgeInsets = {insetY, inset, insetY, inset};
    if (auto picture = ui::Image::named(image)) {
      button.setImage(picture, ui::ControlState::normal);
    }
    button.setNeedsLayout();
  }

  void buildBackground(ui::View& root) const {
    auto& sky = place("viewLayer1", root, root.bounds());
    const double band = std::ceil(root.bounds().height() / std::size(kSkyBands));
    double y = 0;
    for (unsigned colour : kSkyBands) {
      plate(sky, Rect::make(0, y, root.bounds().width(), band), hex(colour));
      y += band;
    }
    // The bottom bar under the buttons.
    plate(sky, frame(0, 770, kWidth, kHeight - 770), hex(0x0a0d24, 0.75));
    plate(sky, frame(0, 770, kWidth, 2), kPanelBorder);
    panel(place("viewLayer2", root, frame(10, 130, kWidth - 20, 384)));
    panel(place("viewLayer3", root, frame(10, 528, kWidth - 20, 232)));
    place("line1", root, frame(kMargin, 124, kInner, 2)).setBackgroundColor(kPanelBorder);
    place("line2", root, frame(kMargin, 520, kInner, 2)).setBackgroundColor(kPanelBorder);
  }

  void buildTitle(ui::View& root) const {
    place("headerView", root, frame(0, 8, kWidth, 32));
    auto& title = label("labelCurrentLocation", root, frame(kMargin, 42, kInner, 36), 32);
    title.setAdjustsFontSizeToFitWidth(true);
    title.setMinimumScaleFactor(0.5);
    auto& subtitle =
        label("labelCurrentLocationSubtitle", root, frame(kMargin, 79, kInner, 20), 16, kDimText);
    subtitle.setAdjustsFontSizeToFitWidth(true);
    subtitle.setMinimumScaleFactor(0.75);
    label("labelLongTime", root, frame(kMargin, 100, kInner, 20), 16, kDimText);
  }

  // Now: the temperature in large digits, the unit, the icons, the phrase and four details.
  void buildNow(ui::View& page) const {
    label("labelTemperature", page, frame(kMargin, 4, 224, 154), 128);
    // The unit's pictures are dark: they sit on a light key.
    auto& unit = static_cast<ui::Button&>(place("btnTempUnit", page, iconFrame(240, 26, 48)));
    unit.setBackgroundColor(hex(0xe8ecff));
    unit.layer().cornerRadius = 6;
    unit.layer().borderWidth = 2;
    unit.layer().borderColor = kKeyBorder;
    const double unitInset = unit.frame().width() / 6;
    unit.imageEdgeInsets = {unitInset, unitInset, unitInset, unitInset};
    decorIcon(page, iconFrame(238, 88, 32), "031-thermometer-2");
    label("labelFeelslike", page, frame(272, 88, 40, 32), 16);
    picture("iconCurrentTemperature", page, iconFrame(306, 14, 64));
    picture("imageTempIcon", page, iconFrame(318, 100, 48));
    auto& weather =
        label("labelCurrentWeather", page, frame(kMargin, 176 + drop_, kInner, 34), 26, kAccent);
    weather.setAdjustsFontSizeToFitWidth(true);
    weather.setMinimumScaleFactor(0.6);
    struct Detail {
      const char* outlet;
      const char* icon;
      double x;
      double y;
    };
    constexpr double half = (kInner - 10) / 2;
    for (const Detail& d :
         {Detail{"labelWind", "031-wind", kMargin, 230 + drop_},
          Detail{"labelHumidity", "031-humidity", kMargin + half + 10, 230 + drop_},
          Detail{"labelRain", "031-umbrella", kMargin, 286 + drop_},
          Detail{"labelTemperatureRange", "031-thermometer-2", kMargin + half + 10, 286 + drop_}}) {
      const Rect chip = frame(d.x, d.y, half, 46);
      plate(page, chip, kPanel, 6);
      decorIcon(page, iconFrame(d.x + 7, d.y + 7, 32), d.icon);
      Rect line = frame(d.x + 48, d.y, half - 52, 46);
      // The pad gives these labels a height of 28 from their top: centre that line.
      if (pad_) line = Rect::make(line.x(), std::round(chip.midY() - 14), line.width(), 28);
      auto& text = label(d.outlet, page, line, 16);
      text.setAdjustsFontSizeToFitWidth(true);
      text.setMinimumScaleFactor(0.6);
    }
  }

  // A colour scale with its marker and three ticks at their values.
  void buildScale(ui::View& page, const std::string& scale, const std::string& marker,
                  const std::string (&ticks)[3], const double (&values)[3], double maximum,
                  double y) const {
    place(scale, page, frame(kMargin, y, kInner, 12));
    auto& indicator = label(marker, page, frame(kMargin - 3, y - 6, 6, 24), 16);
    indicator.setBackgroundColor(kText);
    indicator.layer().borderWidth = 1;
    indicator.layer().borderColor = hex(0x0e1230);
    for (int i = 0; i < 3; ++i) {
      const double centre = kMargin + kInner * values[i] / maximum;
      const double x = std::clamp(centre - 20, kMargin, kMargin + kInner - 40);
      const auto alignment = i == 0                           ? ui::TextAlignment::left
                             : i == 2 && values[2] >= maximum ? ui::TextAlignment::right
                                                              : ui::TextAlignment::center;
      label(ticks[i], page, frame(x, y + 22, 40, 16), 13, kDimText, alignment);
    }
  }

  void buildAirQuality(ui::View& page) const {
    label("labelAQI32", page, frame(kMargin, 10, kInner, 20), 16, kAccent);
    label("labelAQI", page, frame(kMargin, 32, kInner, 20), 16, kDimText);
    label("labelAQI3", page, frame(kMargin, 52, kInner, 150), 128);
    auto& pollutants =
        label("labelAQI2", page, frame(kMargin, 206 + drop_, kInner, 40), 13, kDimText);
    pollutants.setAdjustsFontSizeToFitWidth(true);
    pollutants.setMinimumScaleFactor(0.7);
    buildScale(page, "viewAQIDescription", "labelAQIIndicator",
               {"labelAQID0", "labelAQID50", "labelAQID500"}, {0, 50, 500}, 600, 262 + drop_);
    label("labelAQI4", page, frame(kMargin, 314 + drop_, kInner, 18), 13, kDimText);
  }

  void buildUV(ui::View& page) const {
    label("labelUVText", page, frame(kMargin, 10, kInner, 20), 16, kAccent);
    label("labelUVNumber", page, frame(kMargin, 36, kInner, 150), 128);
    label("labelUVMore", page, frame(kMargin, 200 + drop_, kInner, 24), 16, kDimText);
    buildScale(page, "viewUVDescription", "labelUVIndicator", {"labelUV0", "labelUV6", "labelUV12"},
               {0, 6, 12}, 12, 262 + drop_);
  }

  // Ten days, one row each: the day, its icon and its range.
  void buildDays(ui::View& page) const {
    for (int i = 1; i <= 10; ++i) {
      const double y = 10 + (i - 1) * 34;
      if (i % 2 == 1) plate(page, frame(kMargin - 6, y, kInner + 12, 34), kPanel, 4);
      const std::string n = std::to_string(i);
      label("labelForecastDate" + n, page, frame(kMargin + 4, y, 110, 34), 16);
      picture("iconForecast" + n, page, iconFrame(150, y + 1, 32));
      label("labelForecastTemp" + n, page, frame(200, y, kInner + kMargin - 204, 34), 16, kText,
            ui::TextAlignment::right);
    }
  }

  // The openers of the sunrise and chart screens: a tile each with its picture.
  void buildMore(ui::View& page) const {
    for (const auto& [outlet, icon, y] : {std::tuple{"viewSunrise", "045-sunrise-moon", 16.0},
                                          std::tuple{"viewChart", "046-chart", 188.0}}) {
      auto& tile = place(outlet, page, frame(kMargin, y, kInner, 156));
      tile.setBackgroundColor(kKey);
      tile.layer().cornerRadius = 8;
      tile.layer().borderWidth = 2;
      tile.layer().borderColor = kKeyBorder;
      decorIcon(tile, iconFrame(kInner / 2 - 32, 46, 64), icon);
      tile.setHidden(true);
    }
  }

  // The hourly columns `first` to `first + 11` on one page, two rows of six.
  void buildHours(ui::View& page, const std::string& caption, int first) const {
    label(caption, page, frame(kMargin, 6, kInner, 20), 16, kAccent);
    constexpr double left = 12;
    constexpr double column = (kWidth - 2 * left) / 6;
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(first + i);
      const double x = left + (i % 6) * column;
      const double y = 32 + (i / 6) * 88;
      // A 12-hour time with its marker is the widest text; it shrinks a little rather than
      // touch its neighbour.
      auto& time = label("label24HourDate" + n, page, frame(x + 2, y, column - 4, 16), 12, kDimText,
                         ui::TextAlignment::center);
      time.setAdjustsFontSizeToFitWidth(true);
      time.setMinimumScaleFactor(0.7);
      picture("icon24Hour" + n, page, iconFrame(x + (column - 32) / 2, y + 20, 32));
      label("label24HourTemp" + n, page, frame(x, y + 56, column, 20), 16, kText,
            ui::TextAlignment::center);
    }
  }

  void buildPagers(ui::View& root) const {
    auto& pager1 = place("scrollView1", root, frame(0, 134, kWidth, kPagerHeight));
    pager1.setClipsToBounds(true);
    for (const char* name : {"scrollSubview1", "scrollSubview2", "scrollSubview7", "scrollSubview5",
                             "scrollSubview6"}) {
      place(name, pager1, frame(0, 0, kWidth, kPagerHeight));
    }
    auto& dots1 =
        static_cast<ui::PageControl&>(place("pageControl1", root, frame(0, 496, kWidth, 12)));
    auto& pager2 = place("scrollView2", root, frame(0, 530, kWidth, kHourPagerHeight));
    pager2.setClipsToBounds(true);
    for (const char* name : {"scrollSubview3", "scrollSubview4"}) {
      place(name, pager2, frame(0, 0, kWidth, kHourPagerHeight));
    }
    auto& dots2 =
        static_cast<ui::PageControl&>(place("pageControl2", root, frame(0, 742, kWidth, 12)));
    for (ui::PageControl* dots : {&dots1, &dots2}) {
      dots->currentPageIndicatorTintColor = kAccent;
      dots->pageIndicatorTintColor = hex(0xffffff, 0.3);
    }

    buildNow(*view("scrollSubview1"));
    buildAirQuality(*view("scrollSubview2"));
    buildUV(*view("scrollSubview7"));
    buildDays(*view("scrollSubview5"));
    buildMore(*view("scrollSubview6"));
    buildHours(*view("scrollSubview3"), "label12Hours", 1);
    buildHours(*view("scrollSubview4"), "label24Hours", 13);
  }

  // The bottom row: the four buttons the screen knows, then three it reaches through their
  // actions only (made in connectActions).
  Rect buttonFrame(int index) const {
    return frame(kMargin + index * kButtonStep, kButtonY, kButtonSize, kButtonSize);
  }
  void buildButtons(ui::View& root) const {
    int index = 0;
    for (const auto& [name, icon] :
         {std::pair{"btnSetting", "041-setting"}, std::pair{"btnLocationSetting", "042-location"},
          std::pair{"btnRefresh", "043-refresh"}, std::pair{"btnInfo", "044-info"}}) {
      auto& button = static_cast<ui::Button&>(place(name, root, buttonFrame(index++)));
      key(button, icon);
    }
  }

 private:
  const ViewMap& views_;
  double sx_;
  double sy_;
  bool pad_;
  // The pad's large numbers reach further down than their stretched frames: what follows
  // them on their page moves down by this much (phone points).
  double drop_;
};

void buildTree(const SceneBuilder& scene, ui::View& root) {
  scene.buildBackground(root);
  scene.buildTitle(root);
  scene.buildPagers(root);
  scene.buildButtons(root);

  for (const char* name : {"scrollView1", "pageControl1"}) scene.view(name)->setTag(1);
  for (const char* name : {"scrollView2", "pageControl2"}) scene.view(name)->setTag(2);
  std::static_pointer_cast<ui::PageControl>(scene.view("pageControl1"))->setNumberOfPages(5);
  std::static_pointer_cast<ui::PageControl>(scene.view("pageControl2"))->setNumberOfPages(2);
  std::static_pointer_cast<ui::Label>(scene.view("labelAQI2"))->setNumberOfLines(2);

  auto setText = [&scene](const char* name, std::string text) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(scene.view(name)))
      label->setText(std::move(text));
  };
  setText("labelAQI", "AQI");
  setText("labelAQI3", "0");
  setText("labelAQI4", "μg/m³");
  setText("labelAQID0", "0");
  setText("labelAQID50", "50");
  setText("labelAQID500", "500");
  setText("labelUV0", "0");
  setText("labelUV6", "6");
  setText("labelUV12", "12");
}

void connectActions(MainUIViewController& screen, const SceneBuilder& scene, ui::View& root) {
  std::weak_ptr<MainUIViewController> weak =
      std::static_pointer_cast<MainUIViewController>(screen.shared_from_this());
  auto owner = std::static_pointer_cast<const void>(screen.shared_from_this());
  auto wire = [&](const std::shared_ptr<ui::View>& view, void (MainUIViewController::*action)()) {
    if (auto control = std::dynamic_pointer_cast<ui::Control>(view)) {
      control->addTarget(owner, ui::ControlEvent::touchUpInside, [weak, action](ui::Control&) {
        if (auto self = weak.lock()) ((*self).*action)();
      });
    } else {
      view->setTapAction([weak, action] {
        if (auto self = weak.lock()) ((*self).*action)();
      });
    }
  };
  wire(scene.view("btnSetting"), &MainUIViewController::actionSetting);
  wire(scene.view("btnLocationSetting"), &MainUIViewController::actionLocationSetting);
  wire(scene.view("btnRefresh"), &MainUIViewController::actionRefresh);
  wire(scene.view("btnInfo"), &MainUIViewController::actionInfo);
  wire(scene.view("btnTempUnit"), &MainUIViewController::actionTempUnit);
  wire(scene.view("viewSunrise"), &MainUIViewController::actionSunrise);
  wire(scene.view("viewChart"), &MainUIViewController::actionChart);
  // Buttons of the bottom row that the screen reaches through their actions only.
  int index = 4;
  for (const auto& [action, icon] :
       {std::pair{&MainUIViewController::actionBluetooth, "047-bluetooth"},
        std::pair{&MainUIViewController::actionNoise, "035-speaker-2"},
        std::pair{&MainUIViewController::actionVoice, "033-mute"}}) {
    auto button = ui::Button::make(scene.buttonFrame(index++));
    root.addSubview(button);
    scene.key(*button, icon);
    button->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
    wire(button, action);
  }
}

}  // namespace

std::shared_ptr<MainUIViewController> makeMainScene(
    MainUIViewController::Dependencies dependencies) {
  auto screen = MainUIViewController::make(std::move(dependencies));
  const bool pad = system::DeviceModel::isPad(system::DeviceModel::current());
  const ui::Size screenSize =
      ui::Window::sizeFor(pad ? ui::DeviceIdiom::pad : ui::DeviceIdiom::phone);
  auto root = ui::View::make(Rect{{0, 0}, screenSize});
  ViewMap views;
#define CORVANE_MAIN_OUTLET(Type, name) \
  {                                     \
    auto view = Type::make();           \
    screen->name = view;                \
    views.emplace(#name, view);         \
  }
#include "Corvane/main/MainOutlets.inc"
#undef CORVANE_MAIN_OUTLET
  const SceneBuilder scene(views, screenSize, pad);
  buildTree(scene, *root);
  connectActions(*screen, scene, *root);
  screen->setView(root);
  return screen;
}

std::shared_ptr<net::HttpClient> makeServiceHttpClient() {
  std::shared_ptr<net::HttpTransport> transport = std::make_shared<net::CurlHttpTransport>();
  if (foundation::MainLoop::main().clock().isVirtual()) {
    transport = std::make_shared<net::WaitingHttpTransport>(std::move(transport));
  }
  auto client = std::make_shared<net::HttpClient>(std::move(transport));
  client->setCAFile(shared::ServiceSettings::current().caFile);
  return client;
}

void registerMainScene() {
  // Addresses come from the world-city table the app carries; one index serves every lookup.
  location::Geocoder::setFactory([] {
    static const auto geocoder = std::make_shared<location::OfflineGeocoder>();
    return geocoder;
  });
  ui::Storyboard::registerScene(
      std::string(ui::Storyboard::kMainName),
      std::string(MainUIViewController::kStoryboardIdentifier),
      [] {
        MainUIViewController::Dependencies dependencies;
        dependencies.http = makeServiceHttpClient();
        return makeMainScene(std::move(dependencies));
      },
      /*initial=*/true);
}

}  // namespace corvane::app

#include "Corvane/main/MainScene.h"

#include <string>
#include <unordered_map>

#include "Corvane/main/WaitingHttpTransport.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/OfflineGeocoder.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace corvane::app {

namespace {

using ui::Rect;

// The scene's geometry: a 390 x 844 phone screen.
constexpr double kWidth = 390;
constexpr double kHeight = 844;
constexpr double kPagerHeight = 360;
constexpr double kHourPagerHeight = 250;

using ViewMap = std::unordered_map<std::string, std::shared_ptr<ui::View>>;

void place(const ViewMap& views, const std::string& name, ui::View& parent, Rect frame) {
  const auto& view = views.at(name);
  view->setFrame(frame);
  parent.addSubview(view);
}

void setText(const ViewMap& views, const std::string& name, std::string text) {
  if (auto label = std::dynamic_pointer_cast<ui::Label>(views.at(name)))
    label->setText(std::move(text));
}

// The hourly columns `first` to `first + 11` on one page, two rows of six.
void placeHours(const ViewMap& views, ui::View& page, int first) {
  constexpr double kColumn = (kWidth - 20) / 6;
  for (int i = 0; i < 12; ++i) {
    const int hour = first + i;
    const double x = 10 + (i % 6) * kColumn;
    const double y = 30 + (i / 6) * 110;
    place(views, "label24HourDate" + std::to_string(hour), page, Rect::make(x, y, kColumn, 20));
    place(views, "icon24Hour" + std::to_string(hour), page, Rect::make(x + 10, y + 25, 40, 40));
    place(views, "label24HourTemp" + std::to_string(hour), page,
          Rect::make(x, y + 70, kColumn, 20));
  }
}

void buildTree(const ViewMap& views, ui::View& root) {
  const double inner = kWidth - 40;
  for (const char* name : {"viewLayer1", "viewLayer2", "viewLayer3"}) {
    place(views, name, root, Rect::make(0, 44, kWidth, kHeight - 44));
  }
  place(views, "headerView", root, Rect::make(0, 0, kWidth, 44));
  place(views, "labelCurrentLocation", root, Rect::make(20, 50, inner, 28));
  place(views, "labelCurrentLocationSubtitle", root, Rect::make(20, 78, inner, 20));
  place(views, "labelLongTime", root, Rect::make(20, 100, inner, 16));
  place(views, "line1", root, Rect::make(20, 120, inner, 1));

  auto& pager1 = *views.at("scrollView1");
  place(views, "scrollView1", root, Rect::make(0, 122, kWidth, kPagerHeight));
  for (const char* name :
       {"scrollSubview1", "scrollSubview2", "scrollSubview7", "scrollSubview5", "scrollSubview6"}) {
    place(views, name, pager1, Rect::make(0, 0, kWidth, kPagerHeight));
  }
  place(views, "pageControl1", root, Rect::make(0, 484, kWidth, 16));
  place(views, "line2", root, Rect::make(20, 502, inner, 1));
  auto& pager2 = *views.at("scrollView2");
  place(views, "scrollView2", root, Rect::make(0, 504, kWidth, kHourPagerHeight));
  for (const char* name : {"scrollSubview3", "scrollSubview4"}) {
    place(views, name, pager2, Rect::make(0, 0, kWidth, kHourPagerHeight));
  }
  place(views, "pageControl2", root, Rect::make(0, 756, kWidth, 16));
  double x = 20;
  for (const char* name : {"btnSetting", "btnLocationSetting", "btnRefresh", "btnInfo"}) {
    place(views, name, root, Rect::make(x, 780, 40, 40));
    x += 50;
  }

  auto& now = *views.at("scrollSubview1");
  place(views, "labelTemperature", now, Rect::make(20, 10, 200, 150));
  place(views, "btnTempUnit", now, Rect::make(230, 20, 50, 50));
  place(views, "iconCurrentTemperature", now, Rect::make(290, 20, 80, 80));
  place(views, "labelFeelslike", now, Rect::make(230, 80, 60, 30));
  place(views, "imageTempIcon", now, Rect::make(300, 110, 60, 60));
  place(views, "labelCurrentWeather", now, Rect::make(20, 170, inner, 30));
  place(views, "labelWind", now, Rect::make(20, 210, 170, 20));
  place(views, "labelHumidity", now, Rect::make(200, 210, 170, 20));
  place(views, "labelRain", now, Rect::make(20, 240, 170, 20));
  place(views, "labelTemperatureRange", now, Rect::make(200, 240, 170, 20));

  auto& air = *views.at("scrollSubview2");
  place(views, "labelAQI", air, Rect::make(20, 10, 200, 30));
  place(views, "labelAQI32", air, Rect::make(20, 40, inner, 20));
  place(views, "labelAQI3", air, Rect::make(20, 60, inner, 150));
  place(views, "labelAQI2", air, Rect::make(20, 215, inner, 40));
  place(views, "viewAQIDescription", air, Rect::make(20, 265, inner, 12));
  place(views, "labelAQIIndicator", air, Rect::make(10, 280, 20, 20));
  place(views, "labelAQID0", air, Rect::make(20, 300, 40, 16));
  place(views, "labelAQID50", air, Rect::make(kWidth / 2 - 20, 300, 40, 16));
  place(views, "labelAQID500", air, Rect::make(kWidth - 60, 300, 40, 16));
  place(views, "labelAQI4", air, Rect::make(20, 320, inner, 20));

  auto& uv = *views.at("scrollSubview7");
  place(views, "labelUVText", uv, Rect::make(20, 10, inner, 20));
  place(views, "labelUVNumber", uv, Rect::make(20, 40, inner, 150));
  place(views, "labelUVMore", uv, Rect::make(20, 200, inner, 20));
  place(views, "viewUVDescription", uv, Rect::make(20, 230, inner, 12));
  place(views, "labelUVIndicator", uv, Rect::make(10, 245, 20, 20));
  place(views, "labelUV0", uv, Rect::make(20, 270, 40, 16));
  place(views, "labelUV6", uv, Rect::make(kWidth / 2 - 20, 270, 40, 16));
  place(views, "labelUV12", uv, Rect::make(kWidth - 60, 270, 40, 16));

  auto& days = *views.at("scrollSubview5");
  for (int i = 1; i <= 10; ++i) {
    const double y = 10 + (i - 1) * 34;
    place(views, "labelForecastDate" + std::to_string(i), days, Rect::make(20, y, 80, 30));
    place(views, "iconForecast" + std::to_string(i), days, Rect::make(110, y, 30, 30));
    place(views, "labelForecastTemp" + std::to_string(i), days,
          Rect::make(160, y, kWidth - 180, 30));
  }

  auto& more = *views.at("scrollSubview6");
  place(views, "viewSunrise", more, Rect::make(20, 20, inner, 150));
  place(views, "viewChart", more, Rect::make(20, 190, inner, 150));
  views.at("viewSunrise")->setHidden(true);
  views.at("viewChart")->setHidden(true);

  place(views, "label12Hours", *views.at("scrollSubview3"), Rect::make(20, 0, inner, 20));
  placeHours(views, *views.at("scrollSubview3"), 1);
  place(views, "label24Hours", *views.at("scrollSubview4"), Rect::make(20, 0, inner, 20));
  placeHours(views, *views.at("scrollSubview4"), 13);

  for (const char* name : {"scrollView1", "pageControl1"}) views.at(name)->setTag(1);
  for (const char* name : {"scrollView2", "pageControl2"}) views.at(name)->setTag(2);
  std::static_pointer_cast<ui::PageControl>(views.at("pageControl1"))->setNumberOfPages(5);
  std::static_pointer_cast<ui::PageControl>(views.at("pageControl2"))->setNumberOfPages(2);
  std::static_pointer_cast<ui::Label>(views.at("labelAQI2"))->setNumberOfLines(2);

  setText(views, "labelAQI", "AQI");
  setText(views, "labelAQI3", "0");
  setText(views, "labelAQI4", "μg/m³");
  setText(views, "labelAQID0", "0");
  setText(views, "labelAQID50", "50");
  setText(views, "labelAQID500", "500");
  setText(views, "labelUV0", "0");
  setText(views, "labelUV6", "6");
  setText(views, "labelUV12", "12");
}

void connectActions(MainUIViewController& screen, const ViewMap& views, ui::View& root) {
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
  wire(views.at("btnSetting"), &MainUIViewController::actionSetting);
  wire(views.at("btnLocationSetting"), &MainUIViewController::actionLocationSetting);
  wire(views.at("btnRefresh"), &MainUIViewController::actionRefresh);
  wire(views.at("btnInfo"), &MainUIViewController::actionInfo);
  wire(views.at("btnTempUnit"), &MainUIViewController::actionTempUnit);
  wire(views.at("viewSunrise"), &MainUIViewController::actionSunrise);
  wire(views.at("viewChart"), &MainUIViewController::actionChart);
  // Buttons of the bottom row that the screen reaches through their actions only.
  double x = 220;
  for (auto action : {&MainUIViewController::actionBluetooth, &MainUIViewController::actionNoise,
                      &MainUIViewController::actionVoice}) {
    auto button = ui::Button::make(Rect::make(x, 780, 40, 40));
    root.addSubview(button);
    wire(button, action);
    x += 50;
  }
}

}  // namespace

std::shared_ptr<MainUIViewController> makeMainScene(
    MainUIViewController::Dependencies dependencies) {
  auto screen = MainUIViewController::make(std::move(dependencies));
  auto root = ui::View::make(Rect::make(0, 0, kWidth, kHeight));
  ViewMap views;
#define CORVANE_MAIN_OUTLET(Type, name) \
  {                                     \
    auto view = Type::make();           \
    screen->name = view;                \
    views.emplace(#name, view);         \
  }
#include "Corvane/main/MainOutlets.inc"
#undef CORVANE_MAIN_OUTLET
  buildTree(views, *root);
  connectActions(*screen, views, *root);
  screen->setView(root);
  return screen;
}

std::shared_ptr<net::HttpClient> makeServiceHttpClient() {
  std::shared_ptr<net::HttpTransport> transport = std::make_shared<net::CurlHttpTransport>();
  if (foundation::MainLoop::main().clock().isVirtual()) {
    transport = std::make_shared<WaitingHttpTransport>(std::move(transport));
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

// The main screen against the local weather service: a real token, real encrypted documents
// over loopback TLS, the device's position from System/location.json and the offline
// geocoder. The virtual clock waits for transfers in flight before it moves, so the app's own
// delays run on virtual time while the network takes real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "Corvane/foundation/AppGroupUtility.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/screens/ChartUIViewController.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/Geocoder.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/system/LiveActivityCenter.h"
#include "platform/system/WatchSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/HostingView.h"
#include "platform/ui/Storyboard.h"
#include "platform/widgets/HostingContent.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/Corvane/main/ScreenDriving.h"
#include "tests/service/ServiceProcess.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

// Keeps a copy of every request on its way to the network.
class RecordingTransport final : public net::HttpTransport {
 public:
  explicit RecordingTransport(std::shared_ptr<net::HttpTransport> inner)
      : inner_(std::move(inner)) {}
  void start(net::HttpRequest request, Completion done) override {
    requests.push_back(request);
    inner_->start(std::move(request), std::move(done));
  }
  std::vector<net::HttpRequest> requests;

 private:
  std::shared_ptr<net::HttpTransport> inner_;
};

std::string pathOf(const net::HttpRequest& request) {
  const auto start = request.url.find("/app/corvane/v2/");
  const auto end = request.url.find('?');
  return request.url.substr(start + 16, end - start - 16);
}

class MainScreenServiceTest : public ::testing::Test {
 protected:
  MainScreenServiceTest() {
    foundation::UserDefaults::resetSharedInstancesForTesting();
    shared::ServiceSettings::resetCurrent();  // read the service's config/service.json
    foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans-CN");
    MainScreenEnvironment::reset();
    ui::Storyboard::resetForTesting();
    registerMainScene();
    system::WatchSession::setDefaultSession(nullptr);
    const auto system = foundation::DeviceDirectory::systemDir();
    std::filesystem::create_directories(system);
    std::ofstream(system / "location.json")
        << R"({"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917})";
  }
  ~MainScreenServiceTest() override {
    if (screen) {
      if (auto header = screen->headerView.lock()) header->screenDidDisappear();
      screen.reset();
    }
    location::Geocoder::setFactory({});
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
    shared::ServiceSettings::resetCurrent();
  }

  void build() {
    auto http = std::make_shared<net::HttpClient>(recorder);
    http->setCAFile(shared::ServiceSettings::current().caFile);
    MainUIViewController::Dependencies dependencies;
    dependencies.http = http;
    screen = makeMainScene(std::move(dependencies));
  }
  void appear() { test::appear(*screen); }
  void disappear() { test::disappear(*screen); }
  std::string text(const std::weak_ptr<ui::Label>& label) const { return test::labelText(label); }

  testing::TestEnvironment env;
  service::testing::ServiceProcess service{env.deviceDir()};
  std::shared_ptr<RecordingTransport> recorder =
      std::make_shared<RecordingTransport>(std::make_shared<net::CurlHttpTransport>());
  std::shared_ptr<MainUIViewController> screen;
  foundation::ConsoleCapture console;
};

TEST_F(MainScreenServiceTest, refreshesTheDevicesPlaceEndToEnd) {
  ASSERT_NE(service.port(), 0) << service.log();
  const auto reloadsBefore = widgets::WidgetCenter::reloadCount();
  build();
  appear();
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloadsBefore + 1);
  // The status report and the first fix have arrived; the refresh follows 2 seconds later.
  env.advance(2.0);
  env.runUntilIdle();

  ASSERT_GE(recorder->requests.size(), 3u);
  EXPECT_EQ(pathOf(recorder->requests[0]), "gettoken.aspx");
  EXPECT_EQ(pathOf(recorder->requests[1]), "getweather.aspx");
  EXPECT_EQ(pathOf(recorder->requests[2]), "getairquality.aspx");
  const std::string token = screen->accessToken();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(recorder->requests[1].header("Authorization"), "Bearer " + token);
  EXPECT_EQ(recorder->requests[2].header("Authorization"), "Bearer " + token);
  EXPECT_NE(recorder->requests[1].url.find("&latitude=35.7&longitude=139.7"), std::string::npos);

  EXPECT_TRUE(console.contains("InitWeatherState decrypt:true"));
  EXPECT_TRUE(console.contains("InitWeatherState success"));
  // The widgets are asked again once the answer's snapshot is saved.
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloadsBefore + 2);
  EXPECT_TRUE(console.contains("InitAirQuality success") ||
              console.contains("InitAirQuality2 success"));
  for (auto label :
       {screen->labelTemperature, screen->labelFeelslike, screen->labelTemperatureRange,
        screen->labelHumidity, screen->labelRain, screen->labelWind, screen->labelUVNumber,
        screen->labelUVMore, screen->labelForecastTemp10, screen->labelForecastDate10,
        screen->label24HourTemp24, screen->label24HourDate24, screen->labelLongTime}) {
    EXPECT_FALSE(text(label).empty());
  }
  EXPECT_NE(text(screen->labelTemperatureRange).find(" ~ "), std::string::npos);
  EXPECT_NE(text(screen->labelHumidity).find(" %"), std::string::npos);
  // Chinese speakers read the wind as a Beaufort name.
  const auto& beaufort = GlobalConfig::beaufortNames();
  EXPECT_NE(std::find(beaufort.begin(), beaufort.end(), text(screen->labelWind)), beaufort.end())
      << text(screen->labelWind);
  EXPECT_TRUE(PublicFunction::containsChinese(text(screen->labelWind))) << text(screen->labelWind);
  EXPECT_EQ(text(screen->labelAQI).rfind("AQI ", 0), 0u);
  EXPECT_NE(text(screen->labelAQI2).find('\r'), std::string::npos);
  EXPECT_EQ(text(screen->labelCurrentLocation), "东京");

  AppGroupUtility snapshot;
  for (int i = 0; i < AppGroupUtility::kFieldCount; ++i) {
    SCOPED_TRACE(AppGroupUtility::key(i));
    EXPECT_EQ(snapshot.field(i)->empty(), AppGroupUtility::key(i) == "airAQI");
  }

  DatabaseUtility db;
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]["is_current_location"].asBool());
  // The first answer came before the address of the fix: the row took the title shown then.

  auto activities =
      system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes");
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_TRUE(console.contains("Live Activity Count 0"));
  EXPECT_TRUE(console.contains("已更新灵动岛显示 Value 值已更新 请展开灵动岛查看"));
  EXPECT_EQ(activities[0].contentState["temperature"].asText(), text(screen->labelTemperature));

  // Away and back: the saved places are written each time, the row is updated in place.
  disappear();
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloadsBefore + 3);
  auto saved =
      json::parse(foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup)
                      ->string("Key_LocationData")
                      .value_or(""));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["weatherId"].asInt64(), rows[0]["weatherId"].asInt64());
  EXPECT_TRUE(
      system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes").empty());

  const std::size_t before = recorder->requests.size();
  appear();
  // The appearance asks once, and its refresh (answered within the turn) once more.
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloadsBefore + 5);
  EXPECT_EQ(screen->weatherId(), rows[0]["weatherId"].asInt64());
  EXPECT_GT(recorder->requests.size(), before);
  EXPECT_EQ(system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes").size(),
            1u);
  // The refresh button, now that the address is on screen, updates the same row with it.
  screen->actionRefresh();
  env.advance(1.0);
  EXPECT_EQ(db.cityCount(), 1);
  EXPECT_EQ(db.cityRow(rows[0]["weatherId"].asInt64())["location_city"].asText(), "东京");

  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.find(shared::ServiceSettings::current().apiSecret), std::string::npos) << line;
    EXPECT_EQ(line.find("secret="), std::string::npos) << line;
  }
}

// The chart key opens the chart screen on the forecast the service just served; its info key
// opens the attribution page, which the service serves.
TEST_F(MainScreenServiceTest, theChartKeyShowsTheServedForecast) {
  ASSERT_NE(service.port(), 0) << service.log();
  registerChartScene();
  render::installWidgetHosting();
  build();
  // As the storyboard makes it: screens it opens come from the same storyboard.
  screen->setStoryboardName(std::string(ui::Storyboard::kMainName));
  appear();
  env.advance(2.0);
  env.runUntilIdle();
  const auto& document = screen->forecastsAllData();
  ASSERT_TRUE(document);

  auto chartKey = screen->viewChart.lock();
  ASSERT_TRUE(chartKey);
  ASSERT_TRUE(chartKey->simulateTap());
  auto chart = std::dynamic_pointer_cast<ChartUIViewController>(screen->presentedViewController());
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->city, text(screen->labelCurrentLocation));

  auto container = chart->view1.lock();
  ASSERT_TRUE(container && !container->subviews().empty());
  auto host = std::dynamic_pointer_cast<ui::HostingView>(container->subviews().front());
  ASSERT_TRUE(host);
  host->layoutIfNeeded();
  const auto* tree = std::static_pointer_cast<widgets::HostingContent>(host->content())->tree();
  ASSERT_TRUE(tree);
  const auto charts = widgets::Inspector::rootOf(*tree).findAll(widgets::NodeKind::chart);
  ASSERT_EQ(charts.size(), 2u);
  const auto& hours = (*document)["fcsthourly24short"]["forecasts"];
  const auto& days = (*document)["fcstdaily10short"]["forecasts"];
  ASSERT_GT(hours.size(), 0u);
  EXPECT_EQ(charts[0].chartSpec()->points.size(), hours.size());
  EXPECT_EQ(charts[1].chartSpec()->points.size(), days.size());
  // Both captions name the place the main screen shows.
  const std::string place = text(screen->labelCurrentLocation);
  ASSERT_FALSE(place.empty());
  const auto captions = widgets::Inspector::rootOf(*tree).findAll([&](const auto& node) {
    return node.kind() == widgets::NodeKind::text && node.text().ends_with(" " + place);
  });
  EXPECT_EQ(captions.size(), 2u);

  // Its info key opens the legal attribution page, and the service has it.
  chart->actionLegalLink();
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  net::HttpClient client(std::make_shared<net::CurlHttpTransport>());
  client.setCAFile(shared::ServiceSettings::current().caFile);
  std::optional<foundation::Result<std::string>> page;
  client.requestText(net::HttpRequest::get(opened.back()),
                     [&](foundation::Result<std::string> answer) { page = std::move(answer); });
  env.runUntilIdle();
  ASSERT_TRUE(page.has_value());
  ASSERT_TRUE(page->ok()) << page->error().message;
  EXPECT_NE((*page)->find("GeoNames"), std::string::npos);
  EXPECT_NE((*page)->find("Natural Earth"), std::string::npos);

  chart->dismiss(false);
  env.runUntilIdle();
}

}  // namespace
}  // namespace corvane::app

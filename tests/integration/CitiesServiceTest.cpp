// The saved-cities road against the local weather service: two cities added through the
// add-city screen (one found by the map's own search, one by the world-city table), the list
// showing both with served temperatures, one deleted, and the main screen's saved places
// following. Transfers take real time on loopback; the app's own delays run on virtual time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Corvane/cities/CityScenes.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "CorvaneShared/NumberText.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/Geocoder.h"
#include "platform/location/LocalSearch.h"
#include "platform/system/WatchSession.h"
#include "platform/ui/Storyboard.h"
#include "tests/Corvane/main/ScreenDriving.h"
#include "tests/service/ServiceProcess.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

class CitiesServiceTest : public ::testing::Test {
 protected:
  CitiesServiceTest() {
    foundation::UserDefaults::resetSharedInstancesForTesting();
    shared::ServiceSettings::resetCurrent();  // read the service's config/service.json
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    MainScreenEnvironment::reset();
    ui::Storyboard::resetForTesting();
    registerMainScene();
    registerCityScenes();
    system::WatchSession::setDefaultSession(nullptr);
    const auto system = foundation::DeviceDirectory::systemDir();
    std::filesystem::create_directories(system);
    std::ofstream(system / "location.json")
        << R"({"status": "authorizedWhenInUse", "latitude": 35.0116, "longitude": 135.7681})";
  }
  ~CitiesServiceTest() override {
    for (auto* screen : {static_cast<ui::ViewController*>(main.get()),
                         static_cast<ui::ViewController*>(list.get()),
                         static_cast<ui::ViewController*>(add.get())}) {
      if (screen) test::disappear(*screen);
    }
    location::Geocoder::setFactory({});
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
    shared::ServiceSettings::resetCurrent();
  }

  // Waits for the transfers in flight, moving virtual time a little at a time.
  void settle() {
    for (int i = 0; i < 20; ++i) env.advance(0.5);
    env.runUntilIdle();
  }
  // The screens as the app opens them: from the storyboard, full screen.
  void showList() {
    list = main->presentScene<CityListUIViewController>(
        CityListUIViewController::kStoryboardIdentifier);
    ASSERT_TRUE(list);
    settle();
    list->tableCityList.lock()->layoutIfNeeded();
    settle();
  }
  // The add-city screen over the list; `choose` picks a place through its search, and the
  // pin's check key saves it.
  void addCity(const std::function<void(LocationSearchTable&, ui::SearchBar&)>& choose) {
    add =
        list->presentScene<AddCityUIViewController>(AddCityUIViewController::kStoryboardIdentifier);
    ASSERT_TRUE(add);
    env.runUntilIdle();
    auto& bar = *add->resultSearchController->searchBar();
    bar.searchTextField()->becomeFirstResponder();
    choose(*add->locationSearchTable, bar);
    env.advance(1.0);
    auto map = add->mapView.lock();
    ASSERT_EQ(map->annotations().size(), 1u);
    auto check = std::dynamic_pointer_cast<ui::Control>(
        map->viewFor(*map->annotations()[0])->leftCalloutAccessoryView());
    ASSERT_TRUE(check);
    check->sendActions(ui::ControlEvent::touchUpInside);
    settle();
    EXPECT_EQ(list->presentedViewController(), nullptr);
    add.reset();
    list->tableCityList.lock()->layoutIfNeeded();
    settle();
  }
  void selectFirst(LocationSearchTable& table) {
    ASSERT_FALSE(table.matchingItems.empty());
    table.didSelectRow(*table.tableView.lock(), {0, 0});
    env.runUntilIdle();
  }

  testing::TestEnvironment env;
  service::testing::ServiceProcess service{env.deviceDir()};
  std::shared_ptr<MainUIViewController> main;
  std::shared_ptr<CityListUIViewController> list;
  std::shared_ptr<AddCityUIViewController> add;
  foundation::ConsoleCapture console;
};

TEST_F(CitiesServiceTest, twoCitiesAddedShowServedWeatherAndADeleteReachesTheSavedPlaces) {
  ASSERT_NE(service.port(), 0) << service.log();
  main = ui::Storyboard::main().instantiate<MainUIViewController>(
      MainUIViewController::kStoryboardIdentifier);
  ASSERT_TRUE(main);
  test::appear(*main);
  settle();
  showList();
  ASSERT_EQ(list->rows().count(), 1);  // the device's place

  // By the map's own search around the device (Kyoto): Osaka.
  addCity([this](LocationSearchTable& table, ui::SearchBar& bar) {
    bar.searchTextField()->insertText("osaka");
    env.runUntilIdle();
    selectFirst(table);
  });
  // By the world-city table, with the search key: Tokyo.
  addCity([this](LocationSearchTable& table, ui::SearchBar& bar) {
    add->actionWorldwide();
    bar.setText("tokyo");
    table.searchBarSearchButtonClicked(bar);
    env.runUntilIdle();
    selectFirst(table);
  });

  DatabaseUtility db;
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1]["location_city"].asText(), "Osaka");
  EXPECT_EQ(rows[2]["location_city"].asText(), "Tokyo");
  EXPECT_EQ(rows[2]["location_country"].asText(), "Tokyo, Japan");
  // The list asked the service for each row and wrote what it served.
  for (const auto& row : rows) {
    SCOPED_TRACE(row["location_city"].asText());
    EXPECT_NE(row["weather_icon"].asText(), "blank");
    EXPECT_NE(row["temperature_max"].asDouble(), row["temperature_min"].asDouble());
  }
  for (int i = 1; i < 3; ++i) {
    auto cell = std::dynamic_pointer_cast<CityUITableViewCell>(
        list->tableCityList.lock()->cellForRow({0, i}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(
        test::labelText(cell->labelTemperature),
        shared::roundedText(rows[static_cast<std::size_t>(i)]["temperature_current"].asDouble()));
  }

  // Osaka goes; back on the main screen, the saved places follow.
  list->tableCityList.lock()->trailingSwipeActions({0, 1})[0].handler([](bool) {});
  settle();
  EXPECT_EQ(db.cityCount(), 2);
  list->actionBack();
  settle();
  list.reset();
  const auto saved =
      json::parse(foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup)
                      ->string("Key_LocationData")
                      .value_or(""));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1]["location_city"].asText(), "Tokyo");

  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.find(shared::ServiceSettings::current().apiSecret), std::string::npos) << line;
    EXPECT_EQ(line.find("secret="), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace corvane::app

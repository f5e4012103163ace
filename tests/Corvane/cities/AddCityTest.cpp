/*
 * Drives the add-city screen, presented from a bare controller with a fake location manager. The
 * tests cover the first map region for each localization, a single location fix moving the map,
 * and the worldwide toggle. They also cover the pin for a chosen place and the database row its
 * check key saves, search through a faked LocalSearch factory against the worldwide table search,
 * and long pastes. The last test checks that a city saved before the main screen's first answer
 * keeps its row.
 */
#include <gtest/gtest.h>

#include "CityScreensFixture.h"
#include "platform/foundation/Graphemes.h"
#include "platform/location/LocalSearch.h"
#include "platform/maps/AnnotationView.h"
#include "platform/ui/Button.h"
#include "tests/Corvane/main/WeatherDocuments.h"

namespace corvane::app {
namespace {

using location::LocationAuthorizationStatus;

class AddCityTest : public test::CityScreensFixture {
 protected:
  // Clears the LocalSearch factory so a fake installed by one test, which captures that test's
  // local vector, cannot run in later tests. It then tells the header the screen went away.
  ~AddCityTest() override {
    location::LocalSearch::setFactory({});
    if (screen) {
      if (auto header = screen->headerView.lock()) header->screenDidDisappear();
    }
  }
  // Each call replaces locationManager, screen and presenter, which the region test relies on when
  // it shows the screen once per localization. The presenter appears before presenting, and the
  // idle run lets the presentation and its queued work finish.
  void showAddCity() {
    AddCityUIViewController::Dependencies dependencies;
    locationManager =
        location::FakeLocationManager::create(LocationAuthorizationStatus::AuthorizedWhenInUse);
    dependencies.locationManager = locationManager;
    screen = makeAddCityScene(std::move(dependencies));
    screen->setStoryboardName(std::string(ui::Storyboard::kMainName));
    presenter = std::make_shared<BaseUIViewController>();
    test::appear(*presenter);
    presenter->present(screen, false);
    env.runUntilIdle();
  }
  std::shared_ptr<maps::MapView> map() const { return screen->mapView.lock(); }

  std::shared_ptr<BaseUIViewController> presenter;
  std::shared_ptr<AddCityUIViewController> screen;
};

TEST_F(AddCityTest, theFirstRegionFollowsTheLanguage) {
  struct Case {
    const char* localization;
    location::CoordinateRegion region;
  };
  // Both Chinese localizations expect a region centred at 28,104 spanning 55 by 67 degrees;
  // English expects the whole world, centred at 0,0 spanning 180 by 360.
  for (const Case& c :
       {Case{"zh-Hans-CN", {{28, 104}, {55, 67}}}, Case{"zh-Hant", {{28, 104}, {55, 67}}},
        Case{"en-US", {{0, 0}, {180, 360}}}}) {
    foundation::Bundle::setPreferredLocalizationForTesting(std::string(c.localization));
    showAddCity();
    // The map shows at least the region asked for, about its centre.
    const auto shown = map()->region();
    EXPECT_NEAR(shown.center.latitude, c.region.center.latitude, 1e-6) << c.localization;
    EXPECT_NEAR(shown.center.longitude, c.region.center.longitude, 1e-6) << c.localization;
    // The map may show more than was asked, so only a lower bound is checked. It is capped at 360
    // degrees of longitude, and 1e-6 absorbs rounding.
    EXPECT_GE(shown.span.longitudeDelta + 1e-6, std::min(c.region.span.longitudeDelta, 360.0))
        << c.localization;
    // The screen is replaced on the next pass, so its header is told here; the destructor only
    // reaches the last one.
    if (auto header = screen->headerView.lock()) header->screenDidDisappear();
  }
}

TEST_F(AddCityTest, oneFixMovesTheMapAndTheWorldwideKeyTogglesTheMode) {
  showAddCity();
  locationManager->sendLocations({location::Location(48.85, 2.35)});
  env.runUntilIdle();
  EXPECT_NEAR(map()->region().center.latitude, 48.85, 1e-6);
  // One fix is enough: updates stop after it.
  EXPECT_FALSE(locationManager->isUpdatingLocation());

  // Each actionWorldwide call flips isWorldwide and swaps the button's normal-state image between
  // the two names checked.
  ASSERT_EQ(screen->locationSearchTable->isWorldwide, false);
  screen->actionWorldwide();
  EXPECT_EQ(screen->locationSearchTable->isWorldwide, true);
  EXPECT_EQ(screen->btnWorldwide.lock()->image(ui::ControlState::normal)->name(), "006-www");
  screen->actionWorldwide();
  EXPECT_EQ(screen->locationSearchTable->isWorldwide, false);
  EXPECT_EQ(screen->btnWorldwide.lock()->image(ui::ControlState::normal)->name(), "006-www-light");
}

TEST_F(AddCityTest, aChosenPlaceIsTheOnlyPinAndItsCheckKeySavesIt) {
  showAddCity();
  location::Placemark first;
  first.name = "Osaka";
  first.locality = "Osaka";
  first.administrativeArea = "Osaka";
  first.coordinate = {34.69, 135.50};
  screen->showSelectedPlacemark(first);
  env.runUntilIdle();
  // A world-table result: its locality carries the comma.
  location::Placemark tokyo = location::Placemark::fromAddress(
      {35.6895, 139.6917},
      {{location::kPostalAddressCityKey, "Tokyo,"}, {location::kPostalAddressStateKey, "Japan"}});
  tokyo.name = "Tokyo";
  screen->showSelectedPlacemark(tokyo);
  env.runUntilIdle();
  // Showing Tokyo replaced the Osaka pin instead of adding a second one.
  ASSERT_EQ(map()->annotations().size(), 1u);
  auto pin = map()->annotations()[0];
  EXPECT_EQ(pin->subtitle(), "Tokyo, Japan");
  EXPECT_TRUE(map()->selectedAnnotations().empty());
  // The pin is selected after a delay, not at once; one second of virtual time is enough.
  env.advance(1.0);
  ASSERT_EQ(map()->selectedAnnotations().size(), 1u);
  EXPECT_EQ(map()->selectedAnnotations()[0], pin);

  auto view = map()->viewFor(*pin);
  auto check = std::dynamic_pointer_cast<ui::Button>(view->leftCalloutAccessoryView());
  ASSERT_TRUE(check);
  // One tap hides the key, dismisses the screen and saves one row. location_detail is the name, a
  // comma, then the country: "Tokyo" + "," + "Tokyo, Japan".
  check->sendActions(ui::ControlEvent::touchUpInside);
  env.runUntilIdle();
  EXPECT_TRUE(check->isHidden());
  EXPECT_EQ(presenter->presentedViewController(), nullptr);
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["location_city"].asText(), "Tokyo");
  EXPECT_EQ(rows[0]["location_country"].asText(), "Tokyo, Japan");
  EXPECT_EQ(rows[0]["location_detail"].asText(), "Tokyo,Tokyo, Japan");
  // A new row gets metric units, the blank icon and a shown detail, and is neither the device's
  // row nor current.
  EXPECT_EQ(rows[0]["temperature_uint"].asText(), "metric");
  EXPECT_EQ(rows[0]["weather_icon"].asText(), "blank");
  EXPECT_TRUE(rows[0]["is_show_location_detail"].asBool());
  EXPECT_FALSE(rows[0]["is_current_location"].asBool());
  EXPECT_FALSE(rows[0]["is_show_current"].asBool());
  EXPECT_DOUBLE_EQ(rows[0]["latitude"].asDouble(), 35.6895);
}

TEST_F(AddCityTest, aPlaceWithoutAnAreaIsSavedWithAnEmptyCountryAndItsNameAsItStands) {
  showAddCity();
  location::Placemark place;
  // The name, quotes and semicolons included, is expected to be stored exactly as given.
  place.name = "Somewhere'); DROP TABLE Weather;--";
  place.locality = "Somewhere";
  place.coordinate = {1, 2};
  screen->showSelectedPlacemark(place);
  env.runUntilIdle();
  ASSERT_EQ(map()->annotations().size(), 1u);
  // With no administrative area the pin has no subtitle, so the saved country is empty and the
  // detail ends in a bare comma.
  EXPECT_EQ(map()->annotations()[0]->subtitle(), std::nullopt);
  // Saves the pin directly, without the callout's check key.
  screen->addSelectedPlace(*map()->annotations()[0]);
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["location_city"].asText(), "Somewhere'); DROP TABLE Weather;--");
  EXPECT_EQ(rows[0]["location_country"].asText(), "");
  EXPECT_EQ(rows[0]["location_detail"].asText(), "Somewhere'); DROP TABLE Weather;--,");
}

TEST_F(AddCityTest, searchResultsByMapOrByTableAndTheChoiceHandedOver) {
  std::vector<std::shared_ptr<location::FakeLocalSearch>> searches;
  // The factory keeps every fake it makes, so the test can read each request and answer the latest
  // one.
  location::LocalSearch::setFactory([&searches](const location::LocalSearchRequest& request) {
    searches.push_back(location::FakeLocalSearch::create(request));
    return searches.back();
  });
  // On this model the first result row is inset 45 points for the notch.
  system::DeviceModel::setCurrentForTesting(system::Model::iPhone13);  // a notched phone
  showAddCity();
  auto table = screen->locationSearchTable;
  auto& bar = *screen->resultSearchController->searchBar();
  bar.searchTextField()->becomeFirstResponder();
  bar.searchTextField()->insertText("osa");
  env.runUntilIdle();
  ASSERT_FALSE(searches.empty());
  EXPECT_EQ(searches.back()->request().naturalLanguageQuery, "osa");
  // The map search is bounded by the region the map shows.
  EXPECT_EQ(searches.back()->request().region, map()->region());
  // The first row starts below the notch.
  EXPECT_DOUBLE_EQ(table->tableView.lock()->contentInset.top, 45);

  location::Placemark osaka;
  osaka.name = "Osaka";
  osaka.coordinate = {34.69, 135.50};
  location::Placemark sakai;
  sakai.name = "Sakai";
  searches.back()->succeed({location::MapItem(osaka), location::MapItem(sakai)});
  env.runUntilIdle();
  ASSERT_EQ(table->matchingItems.size(), 2u);
  // No answer: the rows stay.
  bar.searchTextField()->insertText("k");
  env.runUntilIdle();
  searches.back()->fail();
  env.runUntilIdle();
  EXPECT_EQ(table->matchingItems.size(), 2u);

  // Past the end: ignored; the first row: handed over and the search ends.
  auto results = table->tableView.lock();
  // Row 2 is past the two items and places no pin; row 0 pins Osaka and closes the search.
  table->didSelectRow(*results, {0, 2});
  EXPECT_TRUE(map()->annotations().empty());
  table->didSelectRow(*results, {0, 0});
  env.runUntilIdle();
  ASSERT_EQ(map()->annotations().size(), 1u);
  EXPECT_EQ(map()->annotations()[0]->title(), "Osaka");
  EXPECT_FALSE(screen->resultSearchController->isActive());

  // Worldwide: typing runs the table search of the text and no map search; one character
  // does not.
  screen->actionWorldwide();
  bar.searchTextField()->becomeFirstResponder();
  // The text is set and the table search run by hand so rows exist. Recording the number of map
  // searches then shows that adding a second character runs only the table search.
  bar.setText("东");
  table->runWorldSearch("东");
  EXPECT_EQ(table->matchingItems.size(), 2u);
  const auto mapSearches = searches.size();
  bar.searchTextField()->insertText("京");
  env.runUntilIdle();
  EXPECT_EQ(searches.size(), mapSearches);
  ASSERT_FALSE(table->matchingItems.empty());
  EXPECT_EQ(table->matchingItems[0].name(), "Tokyo");
  // The search key runs it too.
  bar.setText("osaka");
  table->searchBarSearchButtonClicked(bar);
  env.runUntilIdle();
  EXPECT_EQ(table->matchingItems[0].name(), "Osaka");
}

TEST_F(AddCityTest, aHugePasteIsCutToTheBarsLengthAndSearchedOnce) {
  std::vector<std::shared_ptr<location::FakeLocalSearch>> searches;
  location::LocalSearch::setFactory([&searches](const location::LocalSearchRequest& request) {
    searches.push_back(location::FakeLocalSearch::create(request));
    return searches.back();
  });
  showAddCity();
  auto table = screen->locationSearchTable;
  auto& bar = *screen->resultSearchController->searchBar();
  auto field = bar.searchTextField();
  field->becomeFirstResponder();
  env.runUntilIdle();
  std::string paste;
  while (paste.size() < 100 * 1024) paste += "tokyo japan ";

  // The map search: one, of what the bar kept.
  auto before = searches.size();
  field->insertText(paste);
  env.runUntilIdle();
  // The bar keeps kMaxCharacters graphemes, and exactly one map search is made, for the kept text.
  EXPECT_EQ(foundation::graphemeCount(bar.text().value_or("")), ui::SearchBar::kMaxCharacters);
  ASSERT_EQ(searches.size(), before + 1);
  EXPECT_EQ(searches.back()->request().naturalLanguageQuery, bar.text());

  // The table search: the rows of the kept text (no city holds it), and no map search.
  screen->actionWorldwide();
  bar.setText("tokyo");
  table->runWorldSearch("tokyo");
  ASSERT_FALSE(table->matchingItems.empty());
  bar.setText("");
  before = searches.size();
  field->insertText(paste);
  env.runUntilIdle();
  // In worldwide mode the same paste empties the table and makes no map search.
  EXPECT_EQ(searches.size(), before);
  EXPECT_TRUE(table->matchingItems.empty());
}

TEST_F(AddCityTest, aCityAddedFirstIsNeverTakenForTheDevicesRow) {
  // Offline first start: no answer yet, the user adds Tokyo, which takes id 1.
  showAddCity();
  location::Placemark tokyo;
  tokyo.name = "Tokyo";
  tokyo.locality = "Tokyo";
  tokyo.administrativeArea = "Japan";
  tokyo.coordinate = {35.68, 139.69};
  screen->showSelectedPlacemark(tokyo);
  env.runUntilIdle();
  screen->addSelectedPlace(*map()->annotations()[0]);
  ASSERT_EQ(db.allCities().size(), 1u);
  // On a first start the added city takes id 1.
  ASSERT_EQ(db.allCities()[0]["weatherId"].asInt64(), 1);

  // Then the main screen's first answer for the device's place.
  build();
  appear();
  locationManager->sendLocations({location::Location(31.23, 121.47)});
  env.advance(2.0);
  answerToken();
  answerWeather(test::weatherDocument());
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["location_city"].asText(), "Tokyo");
  EXPECT_FALSE(rows[0]["is_current_location"].asBool());
  EXPECT_DOUBLE_EQ(rows[0]["latitude"].asDouble(), 35.68);
  EXPECT_TRUE(rows[1]["is_current_location"].asBool());
  EXPECT_DOUBLE_EQ(rows[1]["latitude"].asDouble(), 31.23);
}

}  // namespace
}  // namespace corvane::app

/*
 * Builds the city list screen for tests on top of the main screen fixture. The constructor
 * registers the city scenes and stores an access token in user defaults. showList gives the list
 * scene an HTTP client over the shared transport and a fixed zone lookup, shows it and lays out
 * its table; cellAt, spinningList and layoutList dereference the list and lock its outlets
 * unchecked, so they need showList first. answerCityWeather replies to a recorded request with an
 * encrypted document and runs the environment until idle. The destructor calls the header's
 * screenDidDisappear while the list still exists.
 */
#pragma once

// The city screens built from their scenes over the main screen's fakes: a fake HTTP
// transport, keys and settings of their own, a fixed language and a fixed zone lookup.

#include <memory>
#include <string>

#include "Corvane/cities/CityScenes.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "tests/Corvane/main/MainScreenFixture.h"

namespace corvane::app::test {

// Every saved city is metric with the sun icon, so a test only has to choose name, country and
// position.
inline CityValues savedCity(std::string name, std::string country, double latitude,
                            double longitude) {
  CityValues city;
  city.latitude = latitude;
  city.longitude = longitude;
  city.location_city = std::move(name);
  city.location_country = std::move(country);
  city.temperature_uint = "metric";
  city.weather_icon = "031-sun";
  return city;
}

class CityScreensFixture : public MainScreenFixture {
 protected:
  CityScreensFixture() {
    registerCityScenes();
    foundation::UserDefaults::standard()->set("Key_AccessToken", "stored-token");
  }
  ~CityScreensFixture() override {
    if (list) {
      if (auto header = list->headerView.lock()) header->screenDidDisappear();
    }
  }

  // The list, loaded and shown (its rows laid out).
  void showList() {
    CityListUIViewController::Dependencies dependencies;
    dependencies.http = std::make_shared<net::HttpClient>(transport);
    // The zone depends on latitude alone: 35.68 gives Asia/Tokyo, while 22.3 gives a zone name
    // that does not exist.
    dependencies.zoneAt = [](float latitude, float) {
      return latitude > 30 ? std::string("Asia/Tokyo") : std::string("No/Such_Zone");
    };
    list = makeCityListScene(std::move(dependencies));
    list->setStoryboardName(std::string(ui::Storyboard::kMainName));
    test::appear(*list);
    layoutList();
  }
  void layoutList() {
    auto table = list->tableCityList.lock();
    table->layoutIfNeeded();
    env.runUntilIdle();
  }
  std::shared_ptr<CityUITableViewCell> cellAt(int row) const {
    return std::dynamic_pointer_cast<CityUITableViewCell>(
        list->tableCityList.lock()->cellForRow({0, row}));
  }
  bool spinningList() const { return list->headerView.lock()->loading.lock()->isAnimating(); }
  std::size_t weatherRequests() const { return countRequests("getweather.aspx"); }
  // index is the position of the request among those the transport has recorded.
  void answerCityWeather(std::size_t index, const json::Value& document) {
    transport->respond(index, 200, encrypted(document.renderCompact().value()));
    env.runUntilIdle();
  }

  DatabaseUtility db;
  std::shared_ptr<CityListUIViewController> list;
};

}  // namespace corvane::app::test

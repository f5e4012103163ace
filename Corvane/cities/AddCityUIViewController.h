#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Corvane/cities/CityData.h"
#include "Corvane/cities/LocationSearchTable.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/Annotation.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/SearchController.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_ADD_CITY_OUTLETS(X) \
  X(HeaderUIView, headerView)       \
  X(maps::MapView, mapView)         \
  X(ui::View, searchView)           \
  X(ui::Button, btnBack)            \
  X(ui::Button, btnWorldwide)

// Adds a city: a map on the language's overview region (China for Chinese, else the world)
// that moves to the device once one fix arrives, a search bar whose results list places on the
// map or, with the worldwide key on, cities of the world-city table, and a pin for the chosen
// place whose callout check key saves it as a new city (never current, never the device's
// place; the same place may be saved more than once) and closes the screen.
//
// Built by its scene (resources/scenes/AddCityUIViewController.json). Lives in a
// std::shared_ptr. Main thread.
class AddCityUIViewController : public BaseUIViewController,
                                public HandleMapSearch,
                                public location::LocationManagerDelegate,
                                public maps::MapViewDelegate {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "AddCityUIViewController";
  static constexpr std::string_view kWorldwideOnImage = "006-www";
  static constexpr std::string_view kWorldwideOffImage = "006-www-light";
  static constexpr std::string_view kPinReuseIdentifier = "pin";
  static constexpr double kPlaceSpanDegrees = 2;
  static constexpr double kSelectDelaySeconds = 1.0;
  static constexpr double kAccessorySide = 30;

  struct Dependencies {
    // Empty: LocationManager::make().
    std::shared_ptr<location::LocationManager> locationManager;
    // The results table; empty: the storyboard's "LocationSearchTable".
    std::shared_ptr<LocationSearchTable> searchTable;
  };
  static std::shared_ptr<AddCityUIViewController> make(Dependencies dependencies = {});

  CORVANE_SCENE_OUTLETS(CORVANE_ADD_CITY_OUTLETS)

  const std::shared_ptr<location::LocationManager>& locationManager() const {
    return locationManager_;
  }
  std::shared_ptr<ui::SearchController> resultSearchController;
  std::shared_ptr<LocationSearchTable> locationSearchTable;
  DatabaseUtility& db();

  // ---- Life cycle
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Actions
  void actionBack();
  void actionWorldwide() { toggleWorldwide(); }

  void setupUI();
  void setupMapRegion();
  void setupSearch();
  void toggleWorldwide();
  void showSelectedPlacemark(const location::Placemark& placemark) override;
  void confirmPlace(const std::shared_ptr<maps::Annotation>& annotation);
  void addSelectedPlace(const maps::Annotation& annotation);

  // ---- Location
  void locationManagerDidChangeAuthorization(location::LocationManager& manager) override;
  void didUpdateLocations(location::LocationManager& manager,
                          const std::vector<location::Location>& locations) override;
  void didFailWithError(location::LocationManager& manager,
                        const foundation::Error& error) override;

  // ---- Map
  std::shared_ptr<maps::AnnotationView> viewForAnnotation(
      maps::MapView& map, const std::shared_ptr<maps::Annotation>& annotation) override;
  void didAddAnnotationViews(
      maps::MapView& map, const std::vector<std::shared_ptr<maps::AnnotationView>>& views) override;

 protected:
  explicit AddCityUIViewController(Dependencies dependencies);

 private:
  void requestOneLocation();
  void setSpinner(bool spinning);

  Dependencies dependencies_;
  std::shared_ptr<location::LocationManager> locationManager_;
  std::optional<DatabaseUtility> db_;
  // The map's shapes, held while the screen is.
  std::shared_ptr<const CityData::Loaded> cityData_;
};

}  // namespace corvane::app

/*
 * Builds the city list and add-city screens and registers them with the main storyboard. Each
 * factory makes the controller, then loads its scene with a table of connections that ties the
 * scene's outlets to the controller's members and its action names to member functions. Each table
 * is built once and shared by every later screen of that type. registerCityScenes registers the
 * cell nib and three scene factories under their storyboard identifiers.
 */
#include "Corvane/cities/CityScenes.h"

#include <string>

#include "Corvane/shell/AppScene.h"
#include "CorvaneShared/ServiceSession.h"
#include "platform/ui/Storyboard.h"

namespace corvane::app {

namespace {

ui::SceneConnections<CityListUIViewController> cityListConnections() {
  using S = CityListUIViewController;
  ui::SceneConnections<S> connections;
  S::connectOutlets(connections);
  // Each action name maps to the member function the scene's control calls.
  connections.action("actionAddCity", &S::actionAddCity).action("actionBack", &S::actionBack);
  return connections;
}

ui::SceneConnections<AddCityUIViewController> addCityConnections() {
  using S = AddCityUIViewController;
  ui::SceneConnections<S> connections;
  S::connectOutlets(connections);
  connections.action("actionBack", &S::actionBack).action("actionWorldwide", &S::actionWorldwide);
  return connections;
}

}  // namespace

std::shared_ptr<CityListUIViewController> makeCityListScene(
    CityListUIViewController::Dependencies dependencies) {
  auto screen = CityListUIViewController::make(std::move(dependencies));
  // A function-local static: the connections are built on the first call only, and C++ makes that
  // first initialization happen once even if two threads reach it.
  static const auto connections = cityListConnections();
  loadAppScene(*screen, CityListUIViewController::kStoryboardIdentifier, connections);
  return screen;
}

std::shared_ptr<AddCityUIViewController> makeAddCityScene(
    AddCityUIViewController::Dependencies dependencies) {
  auto screen = AddCityUIViewController::make(std::move(dependencies));
  static const auto connections = addCityConnections();
  loadAppScene(*screen, AddCityUIViewController::kStoryboardIdentifier, connections);
  return screen;
}

void registerCityScenes() {
  registerCityCellNib();
  const std::string main(ui::Storyboard::kMainName);
  ui::Storyboard::registerScene(main, std::string(CityListUIViewController::kStoryboardIdentifier),
                                [] {
                                  CityListUIViewController::Dependencies dependencies;
                                  // Only http is set, so decrypt and zoneAt stay empty: the list
                                  // decrypts on its own worker thread and takes time zones from
                                  // the city data.
                                  dependencies.http = shared::ServiceSession::makeHttpClient();
                                  return makeCityListScene(std::move(dependencies));
                                });
  ui::Storyboard::registerScene(main, std::string(AddCityUIViewController::kStoryboardIdentifier),
                                [] { return makeAddCityScene(); });
  ui::Storyboard::registerScene(main, std::string(LocationSearchTable::kStoryboardIdentifier),
                                [] { return LocationSearchTable::make(); });
}

}  // namespace corvane::app

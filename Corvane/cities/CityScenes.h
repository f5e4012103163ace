#pragma once

#include <memory>

#include "Corvane/cities/AddCityUIViewController.h"
#include "Corvane/cities/CityListUIViewController.h"
#include "Corvane/cities/LocationSearchTable.h"

namespace corvane::app {

// The main storyboard's city scenes. The list and the add-city screen take their layouts from
// resources/scenes/<identifier>.json; the search's results are a plain list of the night sky.

std::shared_ptr<CityListUIViewController> makeCityListScene(
    CityListUIViewController::Dependencies dependencies);
std::shared_ptr<AddCityUIViewController> makeAddCityScene(
    AddCityUIViewController::Dependencies dependencies = {});

// Registers "CityListUIViewController", "AddCityUIViewController" and "LocationSearchTable" in
// the main storyboard, and the cell's nib.
void registerCityScenes();

// Loads what the city screens would otherwise load on the main thread the first time they
// open, on a worker thread `delaySeconds` from now: the time-zone data of the list's local
// times, the map's shapes, and the world-city table with its search, which comes back on the
// main queue for the add-city screen's search (LocationSearchTable::usePreparedSearch). The
// main loop counts the load as outside work until the search is queued.
void prepareCityData(double delaySeconds);

}  // namespace corvane::app

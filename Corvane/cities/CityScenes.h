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

}  // namespace corvane::app

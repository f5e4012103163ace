#pragma once

#include <functional>
#include <memory>

#include "Corvane/cities/CitySearch.h"
#include "platform/location/TimeZoneLookup.h"
#include "platform/maps/WorldMap.h"

namespace corvane::app {

// What the city screens draw with and no other screen needs: the time zones of the list's local
// times, the map's shapes and the world-city table with its search, about a third of the app's
// memory. It is loaded on a worker thread when a city screen first asks for it, so that the
// screen is drawn at once and filled when the data comes; it is kept while a screen holds it and
// for kKeepSeconds after it was last asked for, so that going back and forth loads it once, and
// let go after that: by then the memory matters more than the next opening, which loads it
// again.
//
// Main thread.
class CityData {
 public:
  static constexpr double kKeepSeconds = 60;

  // A member is null when its resource is missing or unreadable (one line said so).
  struct Loaded {
    std::shared_ptr<const location::TimeZoneLookup> timeZones;
    std::shared_ptr<const maps::WorldMap> map;
    std::shared_ptr<const WorldCitySearch> search;
  };
  using Ready = std::function<void(const std::shared_ptr<const Loaded>& data)>;

  // The data when it is here now, else nullptr.
  static std::shared_ptr<const Loaded> current();
  // Runs `ready` with the data on a later turn of the main loop, once it is loaded (on a worker,
  // when nobody holds it now). The main loop counts the load as outside work.
  static void whenReady(Ready ready);
  // Lets go of the data at once, unless a screen holds it (memory is short; tests).
  static void release();
};

}  // namespace corvane::app

#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace corvane::shared {

// Finds saved cities by name in the saved-places list the app publishes in the app group
// (AppGroupKeys::locationData), for a widget configured with a place, without reading the
// whole list at every timeline. The list is read in the runs the app group keeps it in
// (foundation::UserDefaults::readTextRuns: whole rows each), and what a run holds for a name is
// kept by the run's name, which stays its own while its bytes do: after the app rewrote the list
// a lookup reads only the runs that changed, and with the list unchanged none. A run is searched
// for the name's text first, and only the rows that may hold it are parsed.
//
// Process-wide; main thread (like the defaults' other users), but safe from any thread.
class SavedCityLookup {
 public:
  struct Coordinates {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const Coordinates&, const Coordinates&) = default;
  };
  // The coordinates ("latitude", "longitude") of every saved city whose "location_city" is
  // `name`, in the list's order; nullopt when the app group or the list cannot be read. A row
  // that is no JSON object is passed over.
  static std::optional<std::vector<Coordinates>> find(std::string_view name);

  // Tests: forget what was kept (also done by resetting the singletons).
  static void forget();
};

}  // namespace corvane::shared

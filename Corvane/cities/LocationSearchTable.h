#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/cities/CityData.h"
#include "Corvane/cities/CitySearch.h"
#include "platform/location/MapItem.h"
#include "platform/location/Placemark.h"
#include "platform/maps/MapView.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableViewController.h"

namespace corvane::app {

// Receives the place chosen in the search's results (the add-city screen).
class HandleMapSearch {
 public:
  virtual ~HandleMapSearch() = default;
  virtual void showSelectedPlacemark(const location::Placemark& placemark) = 0;
};

// The results of the add-city screen's search: the places a map search finds in the region the
// map shows, or, in worldwide mode, the cities of the world-city table that match the text.
// Each row shows a place's name and its one-line address; choosing one hands its placemark to
// the receiver and ends the search.
//
// In map mode typing runs a map search of the text, whose answer fills the rows; a failed map
// search leaves the rows as they were. In worldwide mode typing and the search key run the
// table search of the text the bar holds when it runs, on the loop's next turn, and no map
// search at all. The table search needs at least two characters; its rows are made as the
// table draws them.
//
// Lives in a std::shared_ptr (make()); the map and the receiver are held weakly. Main thread.
class LocationSearchTable : public ui::TableViewController,
                            public ui::SearchResultsUpdating,
                            public ui::SearchBarDelegate {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "LocationSearchTable";
  static constexpr std::string_view kCellIdentifier = "ResultCell";
  static constexpr double kNotchedTopInset = 45;
  static constexpr double kRowHeight = 56;

  struct Dependencies {
    // Empty: the search of the city data (CityData), loaded when the table is made.
    std::shared_ptr<const location::WorldCityTable> worldCities;
    // Empty: PublicFunction's.
    std::function<std::string()> languageCode;
    std::function<bool()> isNotchedPhone;
  };
  static std::shared_ptr<LocationSearchTable> make(Dependencies dependencies = {});

  SearchRows matchingItems;
  std::weak_ptr<maps::MapView> mapView;
  std::weak_ptr<HandleMapSearch> handleMapSearchDelegate;
  std::optional<bool> isWorldwide;

  void loadView() override;
  void viewDidLoad() override;

  // ---- Search
  void updateSearchResults(ui::SearchController& controller) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  // The table search of `text` when it has at least two characters; the rows stay otherwise.
  // Before the city data is here, the newest such text waits for it.
  void runWorldSearch(const std::string& text);
  SearchRows searchTable(std::string_view query) const;

  // ---- Table
  int numberOfRows(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table,
                                                ui::IndexPath indexPath) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

 protected:
  explicit LocationSearchTable(Dependencies dependencies);

 private:
  void reload();
  void queueWorldSearch(std::weak_ptr<ui::SearchBar> bar);
  void searchReady(std::shared_ptr<const CityData::Loaded> data);

  Dependencies dependencies_;
  std::shared_ptr<const CityData::Loaded> cityData_;
  std::shared_ptr<const WorldCitySearch> worldSearch_;
  std::optional<std::string> waitingQuery_;
  bool worldSearchQueued_ = false;
};

}  // namespace corvane::app

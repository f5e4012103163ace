#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/cities/CityData.h"
#include "Corvane/cities/CityRows.h"
#include "Corvane/cities/CityUITableViewCell.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "CorvaneShared/ServiceSession.h"
#include "platform/foundation/NewestRequests.h"
#include "platform/json/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/TableView.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_CITY_LIST_OUTLETS(X) \
  X(HeaderUIView, headerView)        \
  X(ui::TableView, tableCityList)    \
  X(ui::Button, btnAddCity)          \
  X(ui::Button, btnBack)

// The saved cities: every row of the saved-cities table with its name, country, last
// temperature, daily range and weather icon, the city's local time and the marks of the
// device's own place and of the current city. Each row asks the service for its weather every
// time it is configured, shows its saved values until the answer is decrypted (off the main
// thread), and writes the answer into the row (and into its cell, while the cell still shows
// that row); only the answer to a row's newest request is taken, whatever order answers come
// in. A tap on a city's name makes it current and closes the list; a swipe to the left offers
// delete on every row but the device's; pulling the list down reads the rows again; the add
// key opens the add-city map, after which a city added there joins the end of the list.
//
// The list reads the table's count and the rows in view (CityRows), never the whole table.
//
// Built by its scene (resources/scenes/CityListUIViewController.json). Lives in a
// std::shared_ptr; pending answers hold it weakly. Main thread.
class CityListUIViewController : public BaseUIViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "CityListUIViewController";
  static constexpr double kRequestTimeoutSeconds = 5;
  static constexpr double kRefreshHeaderHeight = 60;
  static constexpr double kRefreshSeconds = 1.0;
  // The colour of the delete action.
  static const ui::Color kDeleteColor;

  struct Dependencies {
    std::shared_ptr<net::HttpClient> http;
    // Empty: on a worker thread of the list's own (ServiceSession::decryptOnWorker).
    shared::ServiceSession::Decrypt decrypt;
    // The IANA zone at a coordinate; empty: the time zones of the city data (CityData), loaded
    // when the screen's view is, the rows' times shown once they come.
    std::function<std::string(float latitude, float longitude)> zoneAt;
  };
  static std::shared_ptr<CityListUIViewController> make(Dependencies dependencies);

  CORVANE_SCENE_OUTLETS(CORVANE_CITY_LIST_OUTLETS)

  // The rows the table shows.
  CityRows& rows() { return rows_; }
  std::string temperature_uint = "metric";
  std::string accessToken;
  bool isPad = false;
  DatabaseUtility& db();

  // ---- Life cycle
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Actions
  void actionAddCity() { openAddCity(); }
  void actionBack();

  void setupTable();
  // Reads the rows anew: the count, then the rows in view as the table asks for them.
  virtual void loadCities();
  // What changed in the table while the list was covered: added cities join the end, kept
  // rows show their new values.
  void showChangedCities();
  // The local time at a coordinate: "hh:mm a" for English, "HH:mm" otherwise; GMT where the
  // zone is unknown; "" while the time zones are on their way.
  std::string localTimeText(double latitude, double longitude) const;
  virtual void refreshCityWeather(std::int64_t weatherId, double latitude, double longitude);
  // The answer to request `request` of row `weatherId`; dropped unless it is the row's newest.
  void handleCityWeatherResponse(const foundation::Result<std::string>& answer,
                                 std::int64_t weatherId, std::uint64_t request);
  void pullToRefresh();
  void endRefreshing();
  void makeCityCurrent(std::int64_t weatherId);
  // Deletes the row `weatherId` from the table, the list and the screen; nothing when the list
  // no longer holds it.
  void deleteFromSwipe(std::int64_t weatherId);
  virtual void openAddCity();

  // ---- Table
  int numberOfRows(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table,
                                                ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
  std::vector<ui::ContextualAction> trailingSwipeActions(ui::TableView& table,
                                                         ui::IndexPath indexPath) override;
  // Shows `row` in `cell` and asks for the row's weather.
  void configureCell(CityUITableViewCell& cell, const json::Value& row);

 protected:
  explicit CityListUIViewController(Dependencies dependencies);

 private:
  // Shows the row's saved values in the cell.
  void showRow(CityUITableViewCell& cell, const json::Value& row);
  void weatherDecrypted(const std::string& clear, std::int64_t weatherId, std::uint64_t request);
  // The cell on screen that shows `weatherId`, if any.
  std::shared_ptr<CityUITableViewCell> cellShowing(std::int64_t weatherId) const;
  void setSpinner(bool spinning);
  // The time zones are here: the rows on screen show their local times.
  void timeZonesReady(std::shared_ptr<const CityData::Loaded> data);
  // The session of the rows' requests, with the token read when the view loaded.
  shared::ServiceSession& session();

  Dependencies dependencies_;
  std::shared_ptr<const CityData::Loaded> cityData_;
  std::shared_ptr<shared::ServiceSession> session_;
  std::optional<DatabaseUtility> db_;
  CityRows rows_;
  bool loaded_ = false;  // rows_ read since the view loaded
  // The newest weather request of each row, by id.
  foundation::NewestRequests<std::int64_t> newestRequests_;
};

}  // namespace corvane::app

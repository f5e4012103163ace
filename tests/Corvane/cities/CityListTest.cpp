#include <gtest/gtest.h>

#include "CityScreensFixture.h"
#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/NumberText.h"
#include "platform/ui/RefreshHeader.h"
#include "tests/Corvane/main/WeatherDocuments.h"
#include "tests/support/WeatherAnswers.h"

namespace corvane::app {
namespace {

using test::savedCity;

class CityListTest : public test::CityScreensFixture {
 protected:
  // The device's row (first, id 1), Tokyo and a place with no country, stored values that
  // show the rounding.
  void saveThreeCities() {
    CityValues device = savedCity("Here", "Home", 10, 20);
    device.is_current_location = true;
    device.temperature_current = 21.5;
    tokyoId = *db.insertCity(device) + 1;
    CityValues tokyo = savedCity("Tokyo", "Japan", 35.68, 139.69);
    tokyo.is_show_current = true;
    tokyo.temperature_current = -2.5;
    tokyo.temperature_min = -0.4;
    tokyo.temperature_max = 3.5;
    ASSERT_EQ(db.insertCity(tokyo), tokyoId);
    CityValues island = savedCity("Atoll", "", 5, 170);
    island.weather_icon = "";
    atollId = *db.insertCity(island);
  }
  std::int64_t tokyoId = 0;
  std::int64_t atollId = 0;
};

TEST_F(CityListTest, rowsShowTheStoredValuesAndEachRowAsksForItsWeather) {
  saveThreeCities();
  showList();
  ASSERT_EQ(list->rows().count(), 3);
  auto device = cellAt(0);
  auto tokyo = cellAt(1);
  auto atoll = cellAt(2);
  ASSERT_TRUE(device && tokyo && atoll);
  EXPECT_EQ(text(device->labelTemperature), "22");
  EXPECT_EQ(text(tokyo->labelTemperature), "-3");
  EXPECT_EQ(text(tokyo->labelRange), "-0 ~ 4");
  EXPECT_FALSE(device->imageIsCurrentLocation.lock()->isHidden());
  EXPECT_TRUE(device->imageIsShowCurrent.lock()->isHidden());
  EXPECT_TRUE(tokyo->imageIsCurrentLocation.lock()->isHidden());
  EXPECT_FALSE(tokyo->imageIsShowCurrent.lock()->isHidden());
  // No country: the city's name twice; no icon: the blank one.
  EXPECT_EQ(text(atoll->labelSubtitle), "Atoll");
  EXPECT_EQ(atoll->imageIcon.lock()->image()->name(), "blank");
  // Local time by the zone of the place, on the 12-hour clock in English; an unknown zone
  // is GMT (the clock starts at 22:13:20 GMT).
  EXPECT_EQ(text(tokyo->labelTime), "07:13 AM");
  EXPECT_EQ(text(atoll->labelTime), "10:13 PM");

  // One request a row, with the stored token, 5 seconds.
  ASSERT_EQ(weatherRequests(), 3u);
  const auto& request = transport->request(1);
  EXPECT_NE(request.url.find("getweather.aspx?"), std::string::npos);
  EXPECT_NE(request.url.find("&latitude=35.7&longitude=139.7"), std::string::npos);
  EXPECT_EQ(request.header("Authorization"), "Bearer stored-token");
  EXPECT_EQ(request.timeoutSeconds, 5.0);
  EXPECT_TRUE(spinningList());

  answerCityWeather(1, test::weatherDocument());
  EXPECT_EQ(text(tokyo->labelTemperature), "24");
  EXPECT_EQ(text(tokyo->labelRange), "18 ~ 28");
  EXPECT_EQ(tokyo->imageIcon.lock()->image()->name(), PublicFunction::weatherIconName("Fair"));
  const json::Value row = db.cityRow(tokyoId);
  EXPECT_DOUBLE_EQ(row["temperature_current"].asDouble(), 23.5);
  EXPECT_DOUBLE_EQ(row["temperature_min"].asDouble(), 18.4);
  EXPECT_EQ(row["temperature_uint"].asText(), "metric");
  EXPECT_EQ(row["location_city"].asText(), "Tokyo");
  EXPECT_FALSE(spinningList());
}

TEST_F(CityListTest, fahrenheitReadsTheImperialFiguresAndAFailureChangesNothing) {
  foundation::UserDefaults::standard()->set("temperature", "temperature_f");
  saveThreeCities();
  showList();
  EXPECT_EQ(list->temperature_uint, "imperial");
  transport->fail(0, foundation::makeError(foundation::ErrorKind::Network, "connection refused"));
  env.runUntilIdle();
  EXPECT_EQ(text(cellAt(0)->labelTemperature), "22");
  EXPECT_TRUE(spinningList());
  // A document without the members read is a failure too: no zeros on screen or stored.
  const auto atollRow = db.cityRow(atollId);
  answerCityWeather(2, json::Value::object({}));
  EXPECT_EQ(db.cityRow(atollId), atollRow);
  EXPECT_TRUE(
      console.contains("refreshCityWeather failure: no current weather: "
                       "conditionsshort.observation is not an object"));
  answerCityWeather(1, test::weatherDocument());
  EXPECT_EQ(text(cellAt(1)->labelTemperature), "74");
  EXPECT_EQ(db.cityRow(tokyoId)["temperature_uint"].asText(), "imperial");
  // The failure's line names the failure, never the request's address or its secret.
  EXPECT_TRUE(console.contains("connection refused"));
  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.find(test::kSecret), std::string::npos) << line;
    EXPECT_EQ(line.find("secret="), std::string::npos) << line;
  }
}

TEST_F(CityListTest, anAnswerNeverLandsInACellThatNowShowsAnotherRow) {
  saveThreeCities();
  showList();
  auto cell = cellAt(1);
  // The cell is reused for the atoll before Tokyo's answer comes.
  list->configureCell(*cell, list->rows().at(2));
  ASSERT_EQ(cell->weatherId, atollId);
  answerCityWeather(1, test::weatherDocument());
  EXPECT_EQ(text(cell->labelTemperature), "0");
  EXPECT_EQ(cell->imageIcon.lock()->image()->name(), "blank");
  // The row itself is updated all the same.
  EXPECT_DOUBLE_EQ(db.cityRow(tokyoId)["temperature_current"].asDouble(), 23.5);
}

// Every document the service may send: a row shows and keeps what the reader reads of it.
TEST_F(CityListTest, everyDocumentTheServiceMaySendLandsInTheRowAsRead) {
  saveThreeCities();
  showList();
  auto cell = cellAt(1);
  for (const auto& c : ::corvane::testing::readDocuments()) {
    SCOPED_TRACE(c.what);
    list->configureCell(*cell, list->rows().at(1));
    transport->respond(lastRequest("getweather.aspx"), 200, test::encrypted(c.clear));
    env.runUntilIdle();
    const ::corvane::testing::ShownWeather& s = c.shown;
    EXPECT_EQ(text(cell->labelTemperature), s.temperature);
    EXPECT_EQ(text(cell->labelRange), s.low + " ~ " + s.high);
    const std::string icon = PublicFunction::weatherIconName(s.phrase);
    EXPECT_EQ(cell->imageIcon.lock()->image()->name(), icon);
    const json::Value row = db.cityRow(tokyoId);
    EXPECT_DOUBLE_EQ(row["temperature_current"].asDouble(), s.storedTemperature);
    EXPECT_EQ(row["weather_icon"].asText(), icon);
  }
}

// An answer with nothing to use leaves the row, its cell and the spinner as a failure does.
TEST_F(CityListTest, anAnswerWithNothingToUseChangesNoRow) {
  saveThreeCities();
  showList();
  auto cell = cellAt(1);
  answerCityWeather(1, test::weatherDocument());
  const json::Value row = db.cityRow(tokyoId);
  for (const auto& c : ::corvane::testing::refusedAnswers()) {
    SCOPED_TRACE(c.what);
    console.clear();
    list->configureCell(*cell, list->rows().at(1));
    transport->respond(lastRequest("getweather.aspx"), 200, test::encrypted(c.clear));
    env.runUntilIdle();
    EXPECT_TRUE(console.contains("refreshCityWeather failure: " + c.reason));
    EXPECT_EQ(db.cityRow(tokyoId), row);
    EXPECT_EQ(text(cell->labelTemperature), "24");
    EXPECT_TRUE(spinningList());
  }
}

// A weather document whose metric figures are `temp`, five below and five above.
json::Value temperatureDocument(double temp) {
  json::Value document = test::weatherDocument();
  json::Value observation = document["conditionsshort"]["observation"];
  json::Value metric = observation["metric"];
  metric.set("temp", temp);
  metric.set("min_temp", temp - 5);
  metric.set("max_temp", temp + 5);
  observation.set("metric", metric);
  document.set("conditionsshort", json::Value::object({{"observation", observation}}));
  return document;
}

// A row asked twice: whichever order the answers come in, the newer request's answer is the
// one on screen and in the table.
TEST_F(CityListTest, onlyTheAnswerToARowsNewestRequestLands) {
  saveThreeCities();
  showList();
  auto cell = cellAt(1);
  struct Case {
    const char* name;
    bool olderLast;
  };
  for (const Case& c : {Case{"older answer last", true}, Case{"older answer first", false}}) {
    SCOPED_TRACE(c.name);
    list->configureCell(*cell, list->rows().at(1));
    const std::size_t older = lastRequest("getweather.aspx");
    list->configureCell(*cell, list->rows().at(1));
    const std::size_t newer = lastRequest("getweather.aspx");
    ASSERT_EQ(transport->request(older).url, transport->request(newer).url);
    const double newerTemp = c.olderLast ? 11 : 31;
    const double olderTemp = c.olderLast ? 41 : 1;
    if (c.olderLast) {
      answerCityWeather(newer, temperatureDocument(newerTemp));
      answerCityWeather(older, temperatureDocument(olderTemp));
    } else {
      answerCityWeather(older, temperatureDocument(olderTemp));
      answerCityWeather(newer, temperatureDocument(newerTemp));
    }
    EXPECT_EQ(text(cell->labelTemperature), shared::roundedText(newerTemp));
    EXPECT_DOUBLE_EQ(db.cityRow(tokyoId)["temperature_current"].asDouble(), newerTemp);
    EXPECT_DOUBLE_EQ(db.cityRow(tokyoId)["temperature_max"].asDouble(), newerTemp + 5);
  }
}

// Covered by the add-city screen and shown again: a city added meanwhile joins the end, rows
// changed meanwhile show their new values, and the rows already shown are neither made again
// nor asked about again. A row deleted elsewhere moves positions: the list reads them anew.
TEST_F(CityListTest, aCityAddedWhileCoveredJoinsTheEndWithoutAReload) {
  saveThreeCities();
  showList();
  auto tokyo = cellAt(1);
  const std::size_t asked = weatherRequests();
  test::disappear(*list);
  db.insertCity(savedCity("Lima", "Peru", -12.05, -77.04));
  DatabaseUtility().updateCityWeather(tokyoId, "031-sun", "metric", 30.2, 20, 35);
  test::appear(*list);
  layoutList();
  EXPECT_EQ(list->rows().count(), 4);
  EXPECT_EQ(list->tableCityList.lock()->numberOfRows(0), 4);
  EXPECT_EQ(cellAt(1), tokyo);
  EXPECT_EQ(text(tokyo->labelTemperature), "30");
  EXPECT_EQ(text(tokyo->labelRange), "20 ~ 35");
  EXPECT_EQ(text(cellAt(3)->labelTitle), "Lima");
  EXPECT_EQ(weatherRequests(), asked + 1);

  test::disappear(*list);
  db.deleteCity(tokyoId);
  test::appear(*list);
  layoutList();
  ASSERT_EQ(list->tableCityList.lock()->numberOfRows(0), 3);
  EXPECT_EQ(text(cellAt(1)->labelTitle), "Atoll");
  EXPECT_EQ(text(cellAt(2)->labelTitle), "Lima");
}

TEST_F(CityListTest, swipeDeletesByRowIdAndNeverTheDevicesRow) {
  saveThreeCities();
  showList();
  auto table = list->tableCityList.lock();
  EXPECT_TRUE(table->trailingSwipeActions({0, 0}).empty());
  auto actions = table->trailingSwipeActions({0, 1});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].backgroundColor, CityListUIViewController::kDeleteColor);
  EXPECT_TRUE(actions[0].hidesWhenSelected);
  EXPECT_TRUE(actions[0].title.empty());
  ASSERT_TRUE(actions[0].image);
  EXPECT_DOUBLE_EQ(actions[0].image->size().width, 30);

  // Two quick taps on Tokyo's action: Tokyo goes, the atoll after it stays.
  actions[0].handler([](bool) {});
  actions[0].handler([](bool) {});
  env.runUntilIdle();
  ASSERT_EQ(list->rows().count(), 2);
  EXPECT_EQ(list->rows().at(1)["weatherId"].asInt64(), atollId);
  EXPECT_EQ(db.cityCount(), 2);
  EXPECT_EQ(table->numberOfRows(0), 2);
  const std::size_t requests = transport->requestCount();
  // The last row too, without a reload (no new requests).
  table->trailingSwipeActions({0, 1})[0].handler([](bool) {});
  env.advance(1.0);
  EXPECT_EQ(list->rows().count(), 1);
  EXPECT_EQ(transport->requestCount(), requests);
}

TEST_F(CityListTest, aTapOnANameMakesThatCityCurrentAndClosesTheList) {
  saveThreeCities();
  auto presenter = std::make_shared<BaseUIViewController>();
  test::appear(*presenter);
  showList();
  presenter->present(list, false);
  env.runUntilIdle();
  ASSERT_TRUE(cellAt(2)->labelTitle.lock()->simulateTap());
  env.runUntilIdle();
  EXPECT_EQ(db.currentCityId(), atollId);
  EXPECT_FALSE(db.cityRow(tokyoId)["is_show_current"].asBool());
  EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(CityListTest, pullingReadsTheRowsAgainAndEndsAfterOneSecond) {
  showList();
  EXPECT_EQ(weatherRequests(), 0u);
  db.insertCity(savedCity("Tokyo", "Japan", 35.68, 139.69));
  auto header = list->tableCityList.lock()->refreshHeader();
  ASSERT_TRUE(header);
  EXPECT_DOUBLE_EQ(header->height(), 60);
  header->beginRefreshing();
  env.runUntilIdle();
  layoutList();
  EXPECT_EQ(list->rows().count(), 1);
  EXPECT_EQ(weatherRequests(), 1u);
  EXPECT_TRUE(header->isRefreshing());
  env.advance(0.9);
  EXPECT_TRUE(header->isRefreshing());
  env.advance(0.1);
  EXPECT_FALSE(header->isRefreshing());
}

}  // namespace
}  // namespace corvane::app

// The main screen's refresh end to end over fakes, and the decisions that keep saved places
// intact.

#include <gtest/gtest.h>

#include <tuple>

#include "Corvane/foundation/AppGroupUtility.h"
#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "MainScreenFixture.h"
#include "WeatherDocuments.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/system/LiveActivityCenter.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/WeatherAnswers.h"

namespace corvane::app {
namespace {

using location::LocationAuthorizationStatus;
using test::MainScreenFixture;

class MainScreenRefreshTest : public MainScreenFixture {
 protected:
  // Appears with access granted, gets a fix at `latitude, longitude` and the 2-second
  // refresh; the weather and air-quality requests are then waiting for the token.
  void appearAt(double latitude, double longitude) {
    appear();
    locationManager->sendLocations({location::Location(latitude, longitude)});
    env.runUntilIdle();
    env.advance(2.0);
  }
  // Builds a row with the country fixed to Japan; is_current_location is not set here, so callers
  // set it where the row is the device's own.
  CityValues cityNamed(std::string city, double latitude, double longitude, bool current) {
    CityValues values;
    values.latitude = latitude;
    values.longitude = longitude;
    values.location_city = std::move(city);
    values.location_country = "Japan";
    values.is_show_current = current;
    return values;
  }
};

TEST_F(MainScreenRefreshTest, answersDecryptedLaterAreShownInOrderAndOnlyForThePlaceShown) {
  // Clear texts handed back later, in the order asked for, as a worker thread would.
  std::vector<std::pair<std::string, std::function<void(std::string)>>> pending;
  // Replaces decryption with a hook that only queues each answer with its continuation, so nothing
  // is decrypted until decryptPending runs.
  decrypt = [&pending](std::string answer, std::function<void(std::string)> then) {
    pending.emplace_back(std::move(answer), std::move(then));
  };
  auto decryptPending = [&pending] {
    // The batch is moved out and the queue cleared before any continuation runs, so an answer
    // queued meanwhile waits for the next call.
    auto batch = std::move(pending);
    pending.clear();
    // Continuations run in queue order, the order in which the answers were handled.
    for (auto& [answer, then] : batch) then(PublicFunction::decryptResponse(answer));
  };
  build();
  appearAt(31.23, 121.47);
  answerToken();
  // Keeps the appearance's request so the two answers can be given in order: the plain document
  // first and the 30.2 one last.
  const std::size_t earlier = lastRequest("getweather.aspx");
  screen->requestWeather();
  const json::Value warmer = test::withTemperature(test::weatherDocument(), 30.2);
  transport->respond(earlier, 200,
                     test::encrypted(test::weatherDocument().renderCompact().value()));
  transport->respond(lastRequest("getweather.aspx"), 200,
                     test::encrypted(warmer.renderCompact().value()));
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelTemperature), "");  // nothing before the texts are back
  decryptPending();
  env.runUntilIdle();
  // The later answer, 30.2, shows rounded as 30 and is stored in the app group.
  EXPECT_EQ(text(screen->labelTemperature), "30");
  EXPECT_EQ(appGroup("temperatureNumber"), "30");
  EXPECT_FALSE(spinning());

  // Another place made current while an answer is being decrypted: the answer is dropped.
  screen->requestWeather();
  transport->respond(lastRequest("getweather.aspx"), 200,
                     test::encrypted(test::weatherDocument().renderCompact().value()));
  env.runUntilIdle();
  // Tokyo is made current and setupLocation runs while the answer waits in the queue, so
  // decrypting it finds another place shown and drops it; Tokyo keeps 35.68 and no row is added.
  DatabaseUtility db;
  const auto tokyo = db.insertCity(cityNamed("Tokyo", 35.68, 139.69, true)).value();
  screen->setupLocation();
  decryptPending();
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("InitWeatherState dropped: the shown place changed"));
  EXPECT_EQ(text(screen->labelTemperature), "30");
  EXPECT_DOUBLE_EQ(db.cityRow(tokyo)["latitude"].asDouble(), 35.68);
  EXPECT_EQ(db.cityCount(), 2);
}

TEST_F(MainScreenRefreshTest, workerDecryptionKeepsTheOrderAndTheLinesOfDecryptingInPlace) {
  // Two weather answers and an air-quality answer, handled back to back; returns the lines.
  auto refreshWith = [this](WeatherRefresh::Decrypt how) {
    decrypt = std::move(how);
    build();
    appearAt(31.23, 121.47);
    answerToken();
    env.runUntilIdle();
    console.clear();
    const json::Value warmer = test::withTemperature(test::weatherDocument(), 30.2);
    // Answers to the requests the appearance made.
    const auto weatherRequest = screen->newestWeatherRequest();
    // Both weather answers carry the same, newest request, so neither is dropped as stale.
    screen->InitWeatherState(test::encrypted(test::weatherDocument().renderCompact().value()),
                             weatherRequest);
    screen->InitWeatherState(test::encrypted(warmer.renderCompact().value()), weatherRequest);
    screen->InitAirQuality(
        test::encrypted(test::firstAirQualityDocument(42).renderCompact().value()),
        screen->newestAirQualityRequest());
    // Only the handlers' lines: the watch session reports its activation from its own queue.
    auto handlerLinesNow = [this] {
      std::vector<std::string> lines;
      // rfind at position 0 tests only for the "Init" prefix.
      for (const auto& line : console.lines())
        if (line.rfind("Init", 0) == 0) lines.push_back(line);
      return lines;
    };
    // These are measured before the loop runs: the worker path must have logged and shown nothing
    // yet, while decrypting in place already has.
    const std::size_t linesMeanwhile = handlerLinesNow().size();
    const std::string shownMeanwhile = text(screen->labelTemperature);
    env.runUntilIdle();
    EXPECT_EQ(text(screen->labelTemperature), "30");  // the later answer last
    // No work is left outside the main loop once it is idle.
    EXPECT_EQ(foundation::MainLoop::main().outsideWorkCount(), 0u);
    // The live activity's lines depend on the answer before.
    return std::make_tuple(handlerLinesNow(), linesMeanwhile, shownMeanwhile);
  };
  // The worker first: later runs show the snapshot the first one saved.
  const auto [worker, workerLines, workerShown] = refreshWith({});  // the app's own
  EXPECT_EQ(workerLines, 0u) << "the handlers must not decrypt inside the call";
  EXPECT_EQ(workerShown, "") << "nothing is shown before the texts are back";
  const auto [inPlace, inPlaceLines, inPlaceShown] = refreshWith(WeatherRefresh::decryptNow());
  EXPECT_GT(inPlaceLines, 0u);
  // Both paths log the same six handler lines in the same order.
  EXPECT_EQ(worker, inPlace);
  EXPECT_EQ(worker.size(), 6u);
}

TEST_F(MainScreenRefreshTest, aFirstStartShowsTheEmptySnapshotAndAsksNothingForPointZero) {
  build();
  appear();
  // With no snapshot and no fix, the temperature is empty, the icon is blank and the unit button
  // shows celsius.
  EXPECT_EQ(text(screen->labelTemperature), "");
  EXPECT_EQ(screen->shownImageName(*screen->iconCurrentTemperature.lock()), "blank");
  EXPECT_EQ(screen->shownImageName(*screen->btnTempUnit.lock()), "031-celsius");
  ASSERT_EQ(transport->requestCount(), 1u);  // the token only
  EXPECT_EQ(countRequests("gettoken.aspx"), 1u);
  EXPECT_FALSE(spinning());
}

TEST_F(MainScreenRefreshTest, aRefreshFillsTheScreenAndStoresThePlace) {
  build();
  appearAt(31.23, 121.47);
  // The placemark's locality, Shanghai, becomes the city in the snapshot, the row and the
  // activity.
  geocoder->succeed({location::Placemark{"People's Square", std::nullopt, "Shanghai", "China"}});
  env.runUntilIdle();
  EXPECT_EQ(transport->requestCount(), 1u);  // held behind the token
  EXPECT_TRUE(spinning());

  answerToken("tok");
  // Once the token "tok" arrives, the held weather and air-quality requests go out in that order,
  // each with a bearer header.
  ASSERT_EQ(transport->requestCount(), 3u);
  EXPECT_NE(transport->request(1).url.find("getweather.aspx"), std::string::npos);
  EXPECT_NE(transport->request(2).url.find("getairquality.aspx"), std::string::npos);
  EXPECT_EQ(transport->request(1).header("Authorization"), "Bearer tok");
  EXPECT_EQ(transport->request(2).header("Authorization"), "Bearer tok");

  answerWeather(test::weatherDocument());
  EXPECT_TRUE(console.contains("InitWeatherState decrypt:true"));
  EXPECT_TRUE(console.contains("InitWeatherState success"));
  EXPECT_EQ(text(screen->labelTemperature), "24");
  // The range joins low and high with " ~ ", and the rain label joins chance and amount with " % +
  // ".
  EXPECT_EQ(text(screen->labelTemperatureRange), "18 ~ 28");
  EXPECT_EQ(text(screen->labelHumidity), "65 %");
  EXPECT_EQ(text(screen->labelWind), "NNE 12");
  EXPECT_EQ(text(screen->labelRain), "20 % + 0.0");
  EXPECT_EQ(text(screen->labelUVNumber), "7");
  EXPECT_EQ(text(screen->labelForecastTemp1), "11~22");
  EXPECT_EQ(text(screen->label24HourTemp24), "32");
  EXPECT_EQ(screen->shownImageName(*screen->imageTempIcon.lock()), "duck");
  // Each forecast icon carries the phrase it was drawn for.
  EXPECT_EQ(screen->forecastIcons().at(0).lock()->accessibilityIdentifier(), "Rain");
  EXPECT_EQ(screen->hourIcons().at(0).lock()->accessibilityIdentifier(), "Cloudy");
  EXPECT_FALSE(screen->viewSunrise.lock()->isHidden());
  // Only the long time text's length, 16, is checked.
  EXPECT_EQ(text(screen->labelLongTime).size(), 16u);
  EXPECT_FALSE(spinning());

  AppGroupUtility snapshot;
  EXPECT_EQ(snapshot.latitude, "31.23");
  EXPECT_EQ(snapshot.location, "Shanghai");
  EXPECT_EQ(snapshot.temperatureNumber, "24");
  // A weather answer alone writes no air index to the app group.
  EXPECT_EQ(appGroup("airAQI"), std::nullopt);

  DatabaseUtility db;
  auto rows = db.allCities();
  // There is one row, flagged both as the device's place and as shown, stored at the fix's
  // latitude.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]["is_current_location"].asBool());
  EXPECT_TRUE(rows[0]["is_show_current"].asBool());
  EXPECT_EQ(rows[0]["location_city"].asText(), "Shanghai");
  EXPECT_EQ(rows[0]["location_country"].asText(), "People's Square");
  EXPECT_DOUBLE_EQ(rows[0]["latitude"].asDouble(), 31.23);

  auto activities =
      system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes");
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].contentState["city"].asText(), "Shanghai");
  // The activity request logs the count before it, 0, and then the update line.
  EXPECT_TRUE(console.contains("Live Activity Count 0"));
  EXPECT_TRUE(console.contains("已更新灵动岛显示 Value 值已更新 请展开灵动岛查看"));
  EXPECT_EQ(screen->currentCity(), "Shanghai");

  answerAirQuality(test::firstAirQualityDocument(57));
  // The first source's index 57 fills both the panel and the third label.
  EXPECT_EQ(text(screen->labelAQI), "AQI 57");
  EXPECT_EQ(text(screen->labelAQI3), "57");

  // Leaving writes the saved places with the new row and ends the activity.
  disappear();
  // Disappearing writes the saved places as a json array under Key_LocationData; value_or("")
  // makes a missing key parse as empty text.
  auto saved = json::parse(appGroup("Key_LocationData").value_or(""));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["location_city"].asText(), "Shanghai");
  EXPECT_TRUE(console.contains("已关闭灵动岛显示"));

  // No console line may contain the test secret.
  for (const auto& line : console.lines())
    EXPECT_EQ(line.find(test::kSecret), std::string::npos) << line;
}

// Another process holding the app group's folder and the app's own: the screen shows the
// cached weather and then the answer without waiting for either lock (it only tries them), one
// line for each says so once the lock's bound has passed, and what the refresh wrote reaches the
// files once the locks are let go.
TEST_F(MainScreenRefreshTest, foldersHeldByAnotherProcessKeepNoScreenWaiting) {
  // The group suite is seeded with 19 and synchronized before any lock is held, so the cached view
  // has a value on disk to show.
  const std::string group = shared::ServiceSettings::current().appGroup;
  {
    auto suite = foundation::UserDefaults::suite(group);
    suite->set("temperatureNumber", "19");
    ASSERT_TRUE(suite->synchronize());
  }
  // The lock bound is cut to 50 ms so a one-second advance passes it.
  foundation::FolderLock::setWaitForTesting(std::chrono::milliseconds(50));
  const auto groupFile = foundation::UserDefaults::suite(group)->filePath();
  const auto ownFile = foundation::UserDefaults::standard()->filePath();
  // Each LockedFolder holds the folder of one defaults file; held() confirms both locks were
  // taken.
  testing::LockedFolder groupHeld(groupFile.parent_path());
  testing::LockedFolder ownHeld(ownFile.parent_path());
  ASSERT_TRUE(groupHeld.held() && ownHeld.held());

  build();
  appearAt(31.23, 121.47);
  EXPECT_EQ(text(screen->labelTemperature), "19");
  answerToken("tok");
  answerWeather(test::weatherDocument());
  EXPECT_EQ(text(screen->labelTemperature), "24");
  // This process reads its own write, while the file on disk still holds 19 and the main thread
  // waited on no lock.
  EXPECT_EQ(appGroup("temperatureNumber"), "24");  // this process sees its writes
  EXPECT_EQ(foundation::FolderLock::mainThreadWaits(), 0u);
  EXPECT_EQ(foundation::UserDefaults(groupFile).string("temperatureNumber"), "19");
  // Passing the 50 ms bound makes each folder log its line.
  env.advance(1.0);
  for (const std::string& folder :
       {"AppGroup/" + group, "Containers/" + foundation::Bundle::main().bundleIdentifier()}) {
    EXPECT_TRUE(
        console.contains("UserDefaults: another process holds " + folder + " past the wait"))
        << folder;
  }

  groupHeld.release();
  ownHeld.release();
  // After release, one retry interval writes the pending values: 24 to the group file and the
  // token to the app's own file.
  env.advance(foundation::UserDefaults::kRetrySeconds);
  EXPECT_EQ(foundation::UserDefaults(groupFile).string("temperatureNumber"), "24");
  EXPECT_EQ(foundation::UserDefaults(ownFile).string("Key_AccessToken"), "tok");
}

TEST_F(MainScreenRefreshTest, aCitySavedFirstIsNeverTakenForTheDevicesRow) {
  // A city added before the first answer gets id 1; it is a chosen city all the same.
  DatabaseUtility db;
  // The first insert into an empty database returns id 1.
  ASSERT_EQ(db.insertCity(cityNamed("Tokyo", 35.68, 139.69, true)), 1);
  build();
  appear();
  // Id 1 with only is_show_current set is a chosen city, not the device's row.
  EXPECT_FALSE(screen->showsDeviceLocation());
  EXPECT_EQ(locationManager->delegate(), nullptr);
  EXPECT_EQ(text(screen->labelCurrentLocation), "Tokyo");
  // The fix is ignored, and the point stays at Tokyo's 35.68.
  locationManager->sendLocations({location::Location(31.23, 121.47)});
  env.runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 35.68);

  answerToken();
  answerWeather(test::weatherDocument());
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 1u);
  // After a refresh the row is still Tokyo's, with no device flag and no reverse geocoding.
  EXPECT_FALSE(rows[0]["is_current_location"].asBool());
  EXPECT_EQ(rows[0]["location_city"].asText(), "Tokyo");
  EXPECT_DOUBLE_EQ(rows[0]["latitude"].asDouble(), 35.68);
  EXPECT_EQ(geocoder->requests().size(), 0u);
}

TEST_F(MainScreenRefreshTest, theDevicesRowIsFoundByItsFlagAndUpdated) {
  DatabaseUtility db;
  // Tokyo takes id 1 and is not shown; the device row is id 2 with both flags set.
  db.insertCity(cityNamed("Tokyo", 35.68, 139.69, false));
  CityValues device = cityNamed("Old place", 30, 120, true);
  device.is_current_location = true;
  ASSERT_EQ(db.insertCity(device), 2);
  build();
  appearAt(31.23, 121.47);
  EXPECT_TRUE(screen->showsDeviceLocation());
  answerToken();
  answerWeather(test::weatherDocument());
  // Only row 2, found by its flag, moves to 31.23; row 1 keeps Tokyo.
  auto rows = db.allCities();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["location_city"].asText(), "Tokyo");
  EXPECT_DOUBLE_EQ(rows[1]["latitude"].asDouble(), 31.23);
  EXPECT_TRUE(rows[1]["is_current_location"].asBool());
}

TEST_F(MainScreenRefreshTest, aLateAnswerForAnotherPlaceIsDropped) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  // The request indexes are kept before the place changes, so the old requests can be answered
  // late.
  const std::size_t staleWeather = lastRequest("getweather.aspx");
  const std::size_t staleAir = lastRequest("getairquality.aspx");

  // The user picks Tokyo in the city list and comes back before the answer arrives.
  DatabaseUtility db;
  const auto tokyo = db.insertCity(cityNamed("Tokyo", 35.68, 139.69, true)).value();
  disappear();
  // Reappearing rereads the rows and shows Tokyo.
  appear();
  EXPECT_EQ(screen->weatherId(), tokyo);
  const auto before = appGroup("latitude");

  transport->respond(staleWeather, 200,
                     test::encrypted(test::weatherDocument().renderCompact().value()));
  // The stale answer is dropped: no temperature is shown, and the app-group latitude, Tokyo's row
  // and the row count are unchanged.
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("InitWeatherState dropped: the shown place changed"));
  EXPECT_EQ(text(screen->labelTemperature), "");
  EXPECT_EQ(appGroup("latitude"), before);
  auto row = db.cityRow(tokyo);
  EXPECT_DOUBLE_EQ(row["latitude"].asDouble(), 35.68);
  EXPECT_EQ(row["location_city"].asText(), "Tokyo");
  EXPECT_EQ(db.cityCount(), 1);

  // The panel text is captured first so the stale air answer can be checked to leave it as it was.
  const std::string panel = text(screen->labelAQI);
  transport->respond(staleAir, 200,
                     test::encrypted(test::firstAirQualityDocument(57).renderCompact().value()));
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelAQI), panel);
}

TEST_F(MainScreenRefreshTest, theLastSnapshotShowsOnTheNextTurnWithTheCachedWindAt13Points) {
  // A pad shows a live answer's wind at 26 points; the cached view keeps 13 everywhere.
  system::DeviceModel::setCurrentForTesting(system::Model::iPadPro11);
  // A snapshot is saved before the screen exists, holding the point, Shanghai, 24, metric, the
  // phrase, the sun icon, humidity, rain, range and wind text among its fields.
  AppGroupUtility("31.2", "121.5", "Shanghai", "24", "metric", "Fair", "031-sun", "65 %",
                  "20 % + 0.0", "18 ~ 28", "", "微风", "26")
      .save();
  build();
  screen->loadViewIfNeeded();
  screen->beginAppearance(false);
  EXPECT_EQ(text(screen->labelTemperature), "");  // queued, not shown yet
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelTemperature), "24");
  EXPECT_EQ(text(screen->labelRain), "20 % + 0.0");
  EXPECT_EQ(text(screen->labelWind), "微风");
  // The cached wind shows at 13 points even on a pad.
  EXPECT_EQ(screen->labelWind.lock()->font().pointSize(), 13);
  EXPECT_EQ(screen->shownImageName(*screen->iconCurrentTemperature.lock()), "031-sun");
  // The metric unit in the snapshot shows the celsius button.
  EXPECT_EQ(screen->shownImageName(*screen->btnTempUnit.lock()), "031-celsius");
  screen->endAppearance(false);
}

TEST_F(MainScreenRefreshTest, withoutAccessTheIPPointNeverMovesAChosenCity) {
  DatabaseUtility db;
  db.insertCity(cityNamed("Tokyo", 35.68, 139.69, true));
  build(LocationAuthorizationStatus::Denied);
  appear();
  answerToken();
  // A status report reaching a chosen city schedules no IP lookup.
  screen->locationManagerDidChangeAuthorization(*locationManager);
  env.advance(1.0);
  EXPECT_EQ(countRequests("getipaddress.aspx"), 0u);

  // Nor does an IP answer asked for earlier move the point.
  screen->handleIPLocation(json::parse(R"({"lat":48.85,"lon":2.35})"), true, screen->weatherId());
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 35.68);
  EXPECT_EQ(countRequests("getweather.aspx"), 1u);  // the appearance's own request
}

TEST_F(MainScreenRefreshTest, aFailedCityReadLeavesTheSavedPlacesAndTheWatchAlone) {
  // The database file is a link to itself: every open fails. (A folder there would be moved
  // aside as any other file that is not one, and a new database started.)
  auto container = DatabaseUtility::appGroupContainer().value();
  // create_symlink(target, link) puts a link at the database path that names the bare file name,
  // so it resolves to itself inside the container.
  std::filesystem::create_symlink(DatabaseUtility::kFileName,
                                  container / DatabaseUtility::kFileName);
  foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup)
      ->set("Key_LocationData", "kept");
  build();
  appear();
  disappear();
  EXPECT_EQ(appGroup("Key_LocationData"), "kept");

  watch->setReachable(true);
  watch->waitUntilIdle();
  env.runUntilIdle();
  // After the failed read, the reachable watch is sent neither a context nor a user info.
  EXPECT_TRUE(watch->sentApplicationContexts().empty());
  EXPECT_TRUE(watch->transferredUserInfos().empty());
}

TEST_F(MainScreenRefreshTest, everyDocumentTheServiceMaySendIsShownAndStoredAsRead) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  // Goes through each readable document the service may send, together with the texts it should
  // show.
  for (const auto& c : testing::readDocuments()) {
    SCOPED_TRACE(c.what);
    console.clear();
    screen->requestWeather();
    transport->respond(lastRequest("getweather.aspx"), 200, test::encrypted(c.clear));
    env.runUntilIdle();
    const testing::ShownWeather& s = c.shown;
    ASSERT_TRUE(console.contains("InitWeatherState success"));
    EXPECT_EQ(text(screen->labelTemperature), s.temperature);
    EXPECT_EQ(text(screen->labelTemperatureRange), s.low + " ~ " + s.high);
    EXPECT_EQ(text(screen->labelFeelslike), s.feelsLike);
    EXPECT_EQ(text(screen->labelHumidity), s.humidity);
    EXPECT_EQ(text(screen->labelWind), s.wind);
    EXPECT_EQ(text(screen->labelCurrentWeather), s.phrase);
    EXPECT_EQ(text(screen->labelUVNumber), s.uv);
    // The UV detail label carries the pressure caption, " :  " and the pressure.
    EXPECT_EQ(text(screen->labelUVMore), GlobalConfig::captionPressure() + " :  " + s.pressure);
    EXPECT_EQ(text(screen->labelRain), s.chanceOfRain + " % + " + s.precipitation);
    EXPECT_EQ(text(screen->labelForecastDate1), PublicFunction::weekdayShortName(s.dayWeekday));
    EXPECT_EQ(text(screen->labelForecastTemp1), s.dayRange);
    // Stored as shown (the snapshot skips empty texts, keeping what it held).
    EXPECT_EQ(appGroup("temperatureNumber"), s.temperature);
    EXPECT_EQ(appGroup("wind"), s.wind);
    if (!s.phrase.empty()) {
      EXPECT_EQ(appGroup("currentWeatherDescription"), s.phrase);
    }
    const auto rows = DatabaseUtility().allCities();
    ASSERT_EQ(rows.size(), 1u);
    // The row stores the numeric temperature, which can differ from the shown text, and the icon
    // name derived from the shown phrase.
    EXPECT_DOUBLE_EQ(rows[0]["temperature_current"].asDouble(), s.storedTemperature);
    EXPECT_EQ(rows[0]["weather_icon"].asText(), PublicFunction::weatherIconName(s.phrase));
    EXPECT_FALSE(spinning());
  }
}

TEST_F(MainScreenRefreshTest, anAnswerWithNothingToUseIsAFailedRefreshThatStoresNothing) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  answerWeather(test::weatherDocument());
  const auto rows = DatabaseUtility().allCities();
  // Reads the three app-group values a refused answer must not touch.
  const auto stored = [this] {
    return std::vector{appGroup("temperatureNumber"), appGroup("wind"), appGroup("latitude")};
  };
  const auto snapshot = stored();
  ASSERT_EQ(snapshot[0], "24");

  // Each refused answer logs its reason, shows and stores nothing new, and leaves the spinner
  // turning as a failed request would.
  for (const auto& c : testing::refusedAnswers()) {
    SCOPED_TRACE(c.what);
    console.clear();
    screen->requestWeather();
    transport->respond(lastRequest("getweather.aspx"), 200, test::encrypted(c.clear));
    env.runUntilIdle();
    EXPECT_TRUE(console.contains("InitWeatherState failure: " + c.reason));
    EXPECT_FALSE(console.contains("InitWeatherState success"));
    EXPECT_EQ(text(screen->labelTemperature), "24");
    EXPECT_EQ(stored(), snapshot);
    EXPECT_EQ(DatabaseUtility().allCities(), rows);
    EXPECT_TRUE(spinning());  // as after a failed request
  }
}

TEST_F(MainScreenRefreshTest, onlyTheNewestRequestsAnswerIsTakenWhateverOrderTheyArriveIn) {
  // The launch's two requests: the appearance's, and the one made once a fix has come.
  build();
  appearAt(31.23, 121.47);
  answerToken();
  const std::size_t olderWeather = lastRequest("getweather.aspx");
  const std::size_t olderAir = lastRequest("getairquality.aspx");
  // A new fix at 35.68, 139.69 and a further requestWeather make newer requests than the ones kept
  // above.
  locationManager->sendLocations({location::Location(35.68, 139.69)});
  env.runUntilIdle();
  screen->requestWeather();

  // The newer request is answered first, the older one last.
  transport->respond(
      lastRequest("getweather.aspx"), 200,
      test::encrypted(test::text(test::withTemperature(test::weatherDocument(), 30.2))));
  transport->respond(lastRequest("getairquality.aspx"), 200,
                     test::encrypted(test::text(test::firstAirQualityDocument(57))));
  env.runUntilIdle();
  // The older answers arrive last and are dropped: an index of 12 does not replace 57, and the row
  // keeps the newer 30.2 and 35.68.
  transport->respond(olderWeather, 200, test::encrypted(test::text(test::weatherDocument())));
  transport->respond(olderAir, 200, test::encrypted(test::text(test::firstAirQualityDocument(12))));
  env.runUntilIdle();

  EXPECT_TRUE(console.contains("InitWeatherState dropped: a newer request was made"));
  EXPECT_EQ(text(screen->labelTemperature), "30");
  EXPECT_EQ(text(screen->labelAQI), "AQI 57");
  EXPECT_EQ(appGroup("temperatureNumber"), "30");
  EXPECT_EQ(appGroup("latitude"), "35.68");
  const auto rows = DatabaseUtility().allCities();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0]["temperature_current"].asDouble(), 30.2);
  EXPECT_DOUBLE_EQ(rows[0]["latitude"].asDouble(), 35.68);
  EXPECT_FALSE(spinning());
}

TEST_F(MainScreenRefreshTest, anAnswerRefusedAsTooLargeKeepsWhatWasShownAndStored) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  answerWeather(test::weatherDocument());
  answerAirQuality(test::firstAirQualityDocument(57));
  const auto rows = DatabaseUtility().allCities();

  // The error the real transport gives for an answer past its size limit.
  const auto tooLarge = foundation::makeError(foundation::ErrorKind::Network,
                                              "HTTP request failed: the answer is too large");
  // Both requests fail with the size error, one after the other, before the loop runs.
  screen->requestWeather();
  transport->fail(lastRequest("getweather.aspx"), tooLarge);
  screen->requestAirQuality(31.23, 121.47);
  transport->fail(lastRequest("getairquality.aspx"), tooLarge);
  env.runUntilIdle();

  // Both failures leave the labels, the app group and the rows as they were.
  EXPECT_EQ(text(screen->labelTemperature), "24");
  EXPECT_EQ(text(screen->labelAQI), "AQI 57");
  EXPECT_EQ(appGroup("temperatureNumber"), "24");
  EXPECT_EQ(DatabaseUtility().allCities(), rows);
}

TEST_F(MainScreenRefreshTest, theUnitSwitchAsksOnlyForTheWeatherAgain) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  // Baselines are taken just before the switch, so each change below is the switch's own.
  const auto reloads = widgets::WidgetCenter::reloadCount();
  const auto geocodes = geocoder->requests().size();
  const auto weather = countRequests("getweather.aspx");
  system::ImpactFeedbackGenerator::resetForTesting();
  // The switch stores temperature_f, sends one weather request and no geocode, reloads the widgets
  // once and gives one haptic impact.
  screen->actionTempUnit();
  EXPECT_EQ(foundation::UserDefaults::standard()->string("temperature"), "temperature_f");
  EXPECT_EQ(countRequests("getweather.aspx"), weather + 1);
  EXPECT_EQ(geocoder->requests().size(), geocodes);
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloads + 1);
  EXPECT_EQ(system::ImpactFeedbackGenerator::impactCount(), 1u);
  answerWeather(test::weatherDocument());
  // The same test document shows as 74 under the new unit, and the button shows fahrenheit.
  EXPECT_EQ(text(screen->labelTemperature), "74");
  EXPECT_EQ(screen->shownImageName(*screen->btnTempUnit.lock()), "031-fahrenheit");
}

TEST_F(MainScreenRefreshTest, theWidgetsAreAskedAgainOnceTheSnapshotHoldsTheNewUnit) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  answerWeather(test::weatherDocument());
  // The snapshot holds metric after the first answer.
  EXPECT_EQ(appGroup("temperatureUint"), "metric");
  screen->actionTempUnit();
  // The reload count is taken after the switch, so the switch's own reload is not counted below.
  const auto reloads = widgets::WidgetCenter::reloadCount();
  // An answer that cannot be read stores nothing and asks the widgets nothing.
  transport->respond(lastRequest("getweather.aspx"), 200, "not an answer");
  env.runUntilIdle();
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloads);

  // A readable answer stores imperial and then reloads the widgets once.
  screen->requestWeather();
  answerWeather(test::weatherDocument());
  EXPECT_EQ(appGroup("temperatureUint"), "imperial");
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloads + 1);
}

TEST_F(MainScreenRefreshTest, airQualityTurnsToTheSecondSourceInOrder) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  answerWeather(test::weatherDocument());

  // "mock": second source, spinner still turning.
  screen->requestAirQuality(31.23, 121.47);
  // A first-source answer naming "mock" sends the second-source request with a 15-second timeout
  // and leaves the spinner turning.
  answerAirQuality(test::firstAirQualityDocument(57, "mock"));
  EXPECT_EQ(countRequests("getairquality2.aspx"), 1u);
  EXPECT_EQ(transport->request(lastRequest("getairquality2.aspx")).timeoutSeconds, 15.0);
  EXPECT_TRUE(spinning());
  // With draw at 4, the second source's 100 shows as AQI 96.
  draw = 4;
  transport->respond(lastRequest("getairquality2.aspx"), 200,
                     test::encrypted(test::secondAirQualityDocument(100).renderCompact().value()));
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelAQI), "AQI 96");
  EXPECT_FALSE(spinning());

  // Index 0: second source and the spinner stops at once.
  screen->requestAirQuality(31.23, 121.47);
  answerAirQuality(test::firstAirQualityDocument(0));
  EXPECT_EQ(countRequests("getairquality2.aspx"), 2u);
  EXPECT_FALSE(spinning());
  // A failed second source changes nothing.
  transport->fail(lastRequest("getairquality2.aspx"),
                  foundation::makeError(foundation::ErrorKind::Timeout, "timed out"));
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelAQI), "AQI 96");
}

TEST_F(MainScreenRefreshTest, aHostileSecondSourceIndexShowsWithoutOverflow) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  answerWeather(test::weatherDocument());
  // With draw at 5, the number shown is the index minus 5, saturating at the signed 64-bit range:
  // 1e300 becomes 9223372036854775807 then …802, the minimum and -1e300 stay at the minimum, and
  // the text "12" shows 7.
  draw = 5;
  const struct {
    const char* aqi;
    const char* shown;
  } cases[] = {{"-9223372036854775808", "AQI -9223372036854775808"},
               {"-1e300", "AQI -9223372036854775808"},
               {"1e300", "AQI 9223372036854775802"},
               {"\"12\"", "AQI 7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aqi);
    screen->requestAirQuality(31.23, 121.47);
    answerAirQuality(test::firstAirQualityDocument(57, "mock"));
    transport->respond(lastRequest("getairquality2.aspx"), 200,
                       test::encrypted(std::string(R"({"data":{"aqi":)") + c.aqi + "}}"));
    env.runUntilIdle();
    EXPECT_EQ(text(screen->labelAQI), c.shown);
  }
}

TEST_F(MainScreenRefreshTest, airQualityTextsThatAreNoObjectKeepThePanel) {
  build();
  appearAt(31.23, 121.47);
  answerToken();
  answerWeather(test::weatherDocument());
  answerAirQuality(test::firstAirQualityDocument(57));
  // None of these texts is a JSON object: invalid text, a bare number, an array and null.
  for (const char* clear : {"not json", "42", "[{\"data\":{\"aqi\":3}}]", "null"}) {
    SCOPED_TRACE(clear);
    const std::size_t asked = countRequests("getairquality2.aspx");
    screen->requestAirQuality(31.23, 121.47);
    transport->respond(lastRequest("getairquality.aspx"), 200, test::encrypted(clear));
    env.runUntilIdle();
    // As an answer that does not decrypt: the second source is asked.
    ASSERT_EQ(countRequests("getairquality2.aspx"), asked + 1);
    // The second source answering the same text also keeps the first source's 57 and stops the
    // spinner, and no success line is ever logged.
    transport->respond(lastRequest("getairquality2.aspx"), 200, test::encrypted(clear));
    env.runUntilIdle();
    EXPECT_EQ(text(screen->labelAQI), "AQI 57");
    EXPECT_FALSE(spinning());
  }
  EXPECT_FALSE(console.contains("InitAirQuality2 success"));
}

TEST_F(MainScreenRefreshTest, theInfoButtonAsksNothingBeforeThePointIsKnown) {
  build();
  appear();
  answerToken();
  // Before any fix the point is unknown, so the info button asks for no air quality but still
  // gives one impact.
  screen->actionInfo();
  EXPECT_EQ(countRequests("getairquality.aspx"), 0u);
  EXPECT_EQ(system::ImpactFeedbackGenerator::impactCount(), 1u);
}

}  // namespace
}  // namespace corvane::app

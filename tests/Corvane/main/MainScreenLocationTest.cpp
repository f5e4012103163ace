// Where the main screen's point comes from, the live activity it keeps and the watch it
// tells about the saved places.

#include <gtest/gtest.h>

#include <cmath>

#include "MainScreenFixture.h"
#include "WeatherDocuments.h"
#include "platform/system/LiveActivityCenter.h"

namespace corvane::app {
namespace {

using location::LocationAuthorizationStatus;
using test::MainScreenFixture;

class MainScreenLocationTest : public MainScreenFixture {
 protected:
  // Saves a city at the fixed point 35.68, 139.69 and returns its row id; value() relies on the
  // insert succeeding.
  std::int64_t saveCity(const char* city, const char* country, bool current) {
    CityValues values;
    values.latitude = 35.68;
    values.longitude = 139.69;
    values.location_city = city;
    values.location_country = country;
    // Only is_show_current is set, so these rows are chosen cities and never the device's own row.
    values.is_show_current = current;
    return DatabaseUtility().insertCity(values).value();
  }
  // The row of the device's place, current.
  static void saveDeviceRow(double latitude, double longitude, const char* city,
                            const char* country) {
    CityValues device;
    device.latitude = latitude;
    device.longitude = longitude;
    device.location_city = city;
    device.location_country = country;
    device.is_current_location = true;
    device.is_show_current = true;
    // The insert's result is dropped, so a failed save shows up only later as a missing row.
    DatabaseUtility().insertCity(device);
  }
  std::size_t activityCount() const {
    // Counts every running activity of the app's attributes type, whatever city each one shows.
    return system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes").size();
  }
};

TEST_F(MainScreenLocationTest, aChosenCityIgnoresFixesAndLooksNothingUp) {
  // Hamburg is saved but not shown; the second city, flagged to show, is the one the screen must
  // pick.
  saveCity("Hamburg", "", false);
  const auto chosen = saveCity("东京", "", true);
  build();
  appear();
  EXPECT_EQ(screen->weatherId(), chosen);
  // With a chosen city the screen neither becomes the location manager's delegate nor starts
  // updates.
  EXPECT_EQ(locationManager->delegate(), nullptr);
  EXPECT_EQ(locationManager->startCount(), 0u);
  EXPECT_EQ(text(screen->labelCurrentLocation), "东京");
  EXPECT_EQ(text(screen->labelCurrentLocationSubtitle), "东京");  // no country: the city again
  // The subtitle is drawn at 12 points.
  EXPECT_EQ(screen->labelCurrentLocationSubtitle.lock()->font().pointSize(), 12);
  // A fix handed straight to the delegate method, followed by a refresh, must still leave the
  // saved latitude 35.68 in place and ask the geocoder nothing.
  screen->didUpdateLocations(*locationManager, {location::Location(48.85, 2.35)});
  screen->refreshWeather();
  env.runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 35.68);
  EXPECT_TRUE(geocoder->requests().empty());
}

TEST_F(MainScreenLocationTest, theDevicesOwnRowShowsItsStoredPlaceUntilAFixArrives) {
  saveDeviceRow(52.52, 13.4, "Berlin", "Germany");
  build();
  appear();
  // The device row makes the screen follow the device, starting from the stored 52.52 before any
  // fix; updates start exactly once.
  EXPECT_TRUE(screen->showsDeviceLocation());
  EXPECT_EQ(text(screen->labelCurrentLocation), "Berlin");
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 52.52);
  EXPECT_EQ(locationManager->startCount(), 1u);
  // The first real fix, 48.85, replaces the stored point once the main loop runs.
  locationManager->sendLocations({location::Location(48.85, 2.35)});
  env.runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 48.85);
}

TEST_F(MainScreenLocationTest, withoutAccessTwoIPLookupsFollowOneSecondAfterTheReport) {
  // Access is not yet decided, so appearing asks for authorization once and logs the status.
  build(LocationAuthorizationStatus::NotDetermined);
  appear();
  EXPECT_EQ(locationManager->authorizationRequestCount(), 1u);
  EXPECT_TRUE(console.contains("locationManagerDidChangeAuthorization notDetermined"));
  answerToken();
  const auto lookups = countRequests("getipaddress.aspx");  // the title's own, flag cleared
  // The lookup is scheduled one second after the status report: nothing new at 0.99 s, one more
  // request at exactly 1.0 s.
  env.advance(0.99);
  EXPECT_EQ(countRequests("getipaddress.aspx"), lookups);
  env.advance(0.01);
  ASSERT_EQ(countRequests("getipaddress.aspx"), lookups + 1);

  // Numbers as texts move the point; weather follows, and the title asks again.
  transport->respond(lastRequest("getipaddress.aspx"), 200, R"({"lat":"35.6","lon":"139.7"})");
  // The latitude "35.6", given as text, reads as the number 35.6; the answer leads to one weather
  // request and one further IP lookup.
  env.runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 35.6);
  EXPECT_EQ(countRequests("getweather.aspx"), 1u);
  EXPECT_EQ(countRequests("getipaddress.aspx"), lookups + 2);

  // The second answer (flag cleared) names the place by reverse geocoding, no weather.
  transport->respond(lastRequest("getipaddress.aspx"), 200, R"({"lat":"abc","lon":139.7})");
  env.runUntilIdle();
  // A latitude that is not a number, "abc", reads as 0 here, and 0 is on the globe, so the point
  // becomes 0, 139.7.
  EXPECT_DOUBLE_EQ(screen->currentLocation().latitude, 0);
  EXPECT_DOUBLE_EQ(screen->currentLocation().longitude, 139.7);
  EXPECT_EQ(countRequests("getweather.aspx"), 1u);
  ASSERT_FALSE(geocoder->requests().empty());
  // An empty placemark list gives the sad-face title and the no-match subtitle.
  geocoder->succeed({});
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelCurrentLocation), ": (");
  EXPECT_EQ(text(screen->labelCurrentLocationSubtitle), "No Matching Addresses Found");

  // A failed lookup leaves the spinner turning; an answered one stops it.
  screen->requestIPLocation(false);
  transport->fail(lastRequest("getipaddress.aspx"),
                  foundation::makeError(foundation::ErrorKind::Timeout, "timed out"));
  env.runUntilIdle();
  EXPECT_TRUE(spinning());
}

TEST_F(MainScreenLocationTest, anIPAnswerThatIsNoPlaceOnTheGlobeIsRefused) {
  // Denied access; advancing one second lets the lookups scheduled by the status report go out
  // before the cases start.
  build(LocationAuthorizationStatus::Denied);
  appear();
  answerToken();
  env.advance(1.0);
  env.runUntilIdle();
  const struct {
    const char* answer;
    bool taken;
  } cases[] = {
      {R"({"lat":91,"lon":139.7})", false},    {R"({"lat":35.6,"lon":-181})", false},
      {R"({"lat":1e308,"lon":139.7})", false}, {R"({"lat":"1e308","lon":"139.7"})", false},
      {R"({"lat":-90.5,"lon":0.1})", false},   {R"({"lat":90,"lon":-180})", true},
  };
  // Bounds are inclusive: latitude 90 with longitude -180 is taken, while 91, -90.5, -181 and
  // 1e308 (as a number or as text) are refused with the logged line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Every case starts from the same point and a clean console, so a taken answer shows as a
    // changed point and exactly one more weather request.
    screen->currentLocation() = {35.6, 139.7};
    console.clear();
    const auto weather = countRequests("getweather.aspx");
    // With the flag true, a taken answer also asks for weather once.
    screen->requestIPLocation(true);
    transport->respond(lastRequest("getipaddress.aspx"), 200, c.answer);
    env.runUntilIdle();
    EXPECT_EQ(console.contains("requestIPLocation failure: the answer is no place on the globe"),
              !c.taken);
    EXPECT_EQ(screen->currentLocation() != location::LocationCoordinate2D({35.6, 139.7}), c.taken);
    EXPECT_EQ(countRequests("getweather.aspx"), weather + (c.taken ? 1 : 0));
  }
}

TEST_F(MainScreenLocationTest, fixesAndSavedRowsThatAreNoPlaceOnTheGlobeAreNotTaken) {
  // The saved device row has latitude 91, which is off the globe, so it is not taken: the point
  // stays 0, 0 and the title stays empty.
  saveDeviceRow(91, 13.4, "Nowhere", "");
  build();
  appear();
  env.runUntilIdle();
  EXPECT_EQ(screen->currentLocation(), location::LocationCoordinate2D({0, 0}));
  EXPECT_EQ(text(screen->labelCurrentLocation), "");

  // The newest fix on the globe is taken; a report with none changes nothing.
  locationManager->sendLocations({location::Location(48.85, 2.35), location::Location(0, 200)});
  env.runUntilIdle();
  // Of the two fixes, the last one has longitude 200 and is off the globe, so the one before it,
  // 48.85, 2.35, is taken.
  EXPECT_EQ(screen->currentLocation(), location::LocationCoordinate2D({48.85, 2.35}));
  locationManager->sendLocations({location::Location(std::nan(""), 2.35)});
  env.runUntilIdle();
  EXPECT_EQ(screen->currentLocation(), location::LocationCoordinate2D({48.85, 2.35}));
}

TEST_F(MainScreenLocationTest, accessGrantedRefreshesTwoSecondsAfterTheReport) {
  build(LocationAuthorizationStatus::AuthorizedWhenInUse);
  appear();
  answerToken();
  locationManager->sendLocations({location::Location(31.23, 121.47)});
  env.runUntilIdle();
  // The geocode count is taken after the fix, so only the refresh's own reverse lookup is counted
  // next.
  const auto geocodes = geocoder->requests().size();
  // The refresh waits two seconds after the report: nothing at 1.99 s, then one weather request
  // and one reverse geocode at 2.0 s.
  env.advance(1.99);
  EXPECT_EQ(countRequests("getweather.aspx"), 0u);
  env.advance(0.01);
  EXPECT_EQ(countRequests("getweather.aspx"), 1u);
  EXPECT_EQ(geocoder->requests().size(), geocodes + 1);
  // A failed geocode gives the sad-face title with the not-found subtitle, unlike the no-match
  // text of an empty list.
  geocoder->fail("offline");
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelCurrentLocation), ": (");
  EXPECT_EQ(text(screen->labelCurrentLocationSubtitle), "Unable to Find Address for Location");
}

TEST_F(MainScreenLocationTest, chineseSpeakersInChinaGetTheShiftedPoint) {
  struct Case {
    const char* localization;
    double latitude;
    double longitude;
    double expectedLatitude;
    double expectedLongitude;
  } cases[] = {{"zh-Hans-CN", 39.9, 116.4, 39.901404, 116.406243},
               {"en-US", 39.9, 116.4, 39.9, 116.4},
               {"zh-Hans-CN", 48.85, 2.35, 48.85, 2.35},
               {"zh-Hant", 39.9, 116.4, 39.9, 116.4}};
  build();
  appear();
  // Only zh-Hans-CN with a point inside the box shifts it, so 39.9, 116.4 becomes about 39.901404,
  // 116.406243; Paris in zh-Hans-CN and Beijing in en-US or zh-Hant stay as given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    foundation::Bundle::setPreferredLocalizationForTesting(c.localization);
    // Each report carries 1, 1 first and the case's point last, so the newest fix is the one
    // converted.
    screen->didUpdateLocations(
        *locationManager, {location::Location(1, 1), location::Location(c.latitude, c.longitude)});
    EXPECT_NEAR(screen->currentLocation().latitude, c.expectedLatitude, 5e-7);
    EXPECT_NEAR(screen->currentLocation().longitude, c.expectedLongitude, 5e-7);
  }
  // The box's edge is inside.
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans-CN");
  screen->didUpdateLocations(*locationManager, {location::Location(30, 72.004)});
  EXPECT_NE(screen->currentLocation().longitude, 72.004);
  // An empty report leaves the shifted point from the fix before it.
  screen->didUpdateLocations(*locationManager, {});
  EXPECT_NE(screen->currentLocation().longitude, 72.004);
}

TEST_F(MainScreenLocationTest, liveActivityFollowsTheCityShown) {
  build();
  appear();
  answerToken();
  locationManager->sendLocations({location::Location(31.23, 121.47)});
  env.runUntilIdle();
  screen->requestWeather();
  auto title = screen->labelCurrentLocation.lock();
  // The title is set between the request and its answer, so the activity started by the answer
  // takes this text.
  title->setText("Shanghai");
  answerWeather(test::weatherDocument());
  EXPECT_EQ(activityCount(), 1u);

  console.clear();
  // The same city again: the handler logs one running activity and requests no new one.
  screen->requestWeather();
  answerWeather(test::weatherDocument());
  EXPECT_TRUE(console.contains("Live Activity Count 1"));
  EXPECT_FALSE(console.contains("Requested a Live Activity"));
  EXPECT_EQ(activityCount(), 1u);

  // Another title while on screen: one more activity, both updated with the new city.
  console.clear();
  // A new title starts a second activity, and the update line is logged once for each of the two
  // running activities.
  title->setText("Suzhou");
  screen->requestWeather();
  answerWeather(test::weatherDocument());
  EXPECT_EQ(activityCount(), 2u);
  std::size_t updates = 0;
  // Counts exact matches of the update line only.
  for (const auto& line : console.lines())
    updates += line == "已更新灵动岛显示 Value 值已更新 请展开灵动岛查看";
  EXPECT_EQ(updates, 2u);
  for (const auto& activity :
       system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes")) {
    EXPECT_EQ(activity.contentState["city"].asText(), "Suzhou");
  }

  // A refused request while others run keeps the city; disabled activities print nothing.
  title->setText("Hangzhou");
  system::LiveActivityCenter::shared().failNextRequest(
      foundation::makeError(foundation::ErrorKind::Refused, "too many"));
  screen->requestWeather();
  answerWeather(test::weatherDocument());
  // The refused request is logged with its message, and the screen's city stays Suzhou because
  // other activities are running.
  EXPECT_TRUE(console.contains("Error requesting pizza delivery Live Activity too many"));
  EXPECT_EQ(screen->currentCity(), "Suzhou");
  // With activities disabled, no line mentioning a live activity is printed.
  ASSERT_TRUE(system::LiveActivityCenter::shared().setActivitiesEnabled(false).ok());
  console.clear();
  screen->requestWeather();
  answerWeather(test::weatherDocument());
  EXPECT_FALSE(console.contains("Live Activity"));
}

TEST_F(MainScreenLocationTest, aFailedRequestWithNoneRunningStillTakesTheCity) {
  build();
  appear();
  answerToken();
  locationManager->sendLocations({location::Location(31.23, 121.47)});
  env.runUntilIdle();
  screen->requestWeather();
  screen->labelCurrentLocation.lock()->setText("Shanghai");
  // The next request is refused while none is running, so no activity exists afterwards, yet the
  // city is still taken as Shanghai.
  system::LiveActivityCenter::shared().failNextRequest(
      foundation::makeError(foundation::ErrorKind::Refused, "no"));
  answerWeather(test::weatherDocument());
  EXPECT_EQ(activityCount(), 0u);
  EXPECT_EQ(screen->currentCity(), "Shanghai");
}

TEST_F(MainScreenLocationTest, anAnswerRightAfterComingBackLeavesOneActivity) {
  build();
  appear();
  answerToken();
  // The point is set directly, so the weather request goes out without any fix.
  screen->currentLocation() = {31.23, 121.47};
  screen->requestWeather();
  answerWeather(test::weatherDocument());
  ASSERT_EQ(activityCount(), 1u);
  const std::string first =
      system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes")[0].id;

  // Away and back within one turn: the end is still on its way when the next answer lands.
  screen->beginDisappearance(false);
  screen->endDisappearance(false);
  screen->beginAppearance(false);
  screen->endAppearance(false);
  // The title changes before the answer lands, so the replacement activity must carry Suzhou.
  screen->labelCurrentLocation.lock()->setText("Suzhou");
  transport->respond(lastRequest("getweather.aspx"), 200,
                     test::encrypted(test::weatherDocument().renderCompact().value()));
  // Once the loop runs, the first activity has ended and one with a different id is the only one
  // left.
  env.runUntilIdle();
  auto running = system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes");
  ASSERT_EQ(running.size(), 1u);
  EXPECT_NE(running[0].id, first);
  EXPECT_EQ(running[0].contentState["city"].asText(), "Suzhou");
}

TEST_F(MainScreenLocationTest, theWatchHearsOfThePlacesOnlyWhenReachable) {
  build();
  appear();
  // The watch session works on its own queue; waiting for it and then for the main loop lets its
  // logged activation reach the console.
  watch->waitUntilIdle();
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("Watch isSupported"));
  EXPECT_TRUE(console.contains("watch activationDidCompleteWith"));
  // The session is activated but not reachable, so updating the watch sends no context.
  screen->updateWatchData();
  EXPECT_TRUE(watch->sentApplicationContexts().empty());  // activated, not reachable

  // Becoming reachable sends the places: one context whose json is "[]" because no rows are saved,
  // and one user-info transfer.
  watch->setReachable(true);
  watch->waitUntilIdle();
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("watch sessionReachabilityDidChange session.isReachable:true"));
  ASSERT_EQ(watch->sentApplicationContexts().size(), 1u);
  EXPECT_EQ(watch->sentApplicationContexts()[0]["json"].asText(), "[]");
  EXPECT_EQ(watch->transferredUserInfos().size(), 1u);
  EXPECT_TRUE(console.contains("update watch data"));

  console.clear();
  // With the next context send failing, both the user-info transfer and the update line are
  // skipped.
  watch->failApplicationContext(
      foundation::makeError(foundation::ErrorKind::Unavailable, "rejected"));
  screen->updateWatchData();
  EXPECT_EQ(watch->transferredUserInfos().size(), 1u);
  EXPECT_FALSE(console.contains("update watch data"));

  bool replied = false;
  // Simulates the watch sending a message with a reply handler and then a file; both are logged,
  // and the reply handler is never called.
  watch->sendFromWatch(
      [&replied](system::WatchSessionDelegate& delegate, system::WatchSession& session) {
        delegate.didReceiveMessageWithReply(session, json::Value::object(),
                                            [&replied](json::Value) { replied = true; });
        delegate.didReceiveFile(session, "f");
      });
  watch->waitUntilIdle();
  EXPECT_TRUE(console.contains("watch didReceiveMessage replyHandler"));
  EXPECT_TRUE(console.contains("watch didReceive file"));
  EXPECT_FALSE(replied);
}

}  // namespace
}  // namespace corvane::app

/*
 * Tests LocationManager through FakeLocationManager and DeviceLocationManager; the device manager
 * reads its status and position from a JSON file in the device system directory. Delegates are
 * held weakly and are told on a later main-loop turn: once with the current status after being
 * set, then once per net change in a turn. They get fixes only while updating and authorised. The
 * device manager remembers a prompt's answer for the next manager created, and a file it cannot
 * use is refused with one console line and moved aside.
 */
#include "platform/location/LocationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/MainLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::location {
namespace {

using foundation::DeviceDirectory;
using Status = LocationAuthorizationStatus;

// Records what the manager reports, as the delegate sees it.
class RecordingManagerDelegate : public LocationManagerDelegate {
 public:
  // The status is read from the manager at report time, so the record shows what the manager holds
  // when the delegate hears.
  void locationManagerDidChangeAuthorization(LocationManager& manager) override {
    statuses.push_back(manager.authorizationStatus());
  }
  void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
    fixes.push_back(locations);
  }
  void didFailWithError(LocationManager&, const foundation::Error& error) override {
    errors.push_back(error);
  }

  std::vector<Status> statuses;
  std::vector<std::vector<Location>> fixes;
  std::vector<foundation::Error> errors;
};

class LocationManagerTest : public ::testing::Test {
 protected:
  // An ASSERT inside a helper returns only from the helper, so a test carries on after a failed
  // write.
  static void writeLocationFile(const std::string& text) {
    ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
        DeviceDirectory::systemDir() / std::string(DeviceLocationManager::kFileName), text));
  }

  testing::TestEnvironment env;
  // Held by shared_ptr because the manager keeps only a weak reference, which a test drops with
  // reset.
  std::shared_ptr<RecordingManagerDelegate> delegate = std::make_shared<RecordingManagerDelegate>();
};

TEST_F(LocationManagerTest, statusIsReportedOnceAfterTheDelegateIsSetThenOncePerChange) {
  auto manager = FakeLocationManager::create(Status::NotDetermined);
  manager->setDelegate(delegate);
  EXPECT_TRUE(delegate->statuses.empty());  // never inside the call
  env.runUntilIdle();
  EXPECT_EQ(delegate->statuses, (std::vector{Status::NotDetermined}));

  // Setting the same delegate again, or nothing changing, reports nothing.
  manager->setDelegate(delegate);
  manager->setAuthorizationStatus(Status::NotDetermined);
  env.runUntilIdle();
  EXPECT_EQ(delegate->statuses.size(), 1u);

  manager->setAuthorizationStatus(Status::AuthorizedWhenInUse);
  env.runUntilIdle();
  manager->setAuthorizationStatus(Status::Denied);
  env.runUntilIdle();
  EXPECT_EQ(delegate->statuses,
            (std::vector{Status::NotDetermined, Status::AuthorizedWhenInUse, Status::Denied}));

  // A change and its undoing within one turn is no change.
  manager->setAuthorizationStatus(Status::Restricted);
  manager->setAuthorizationStatus(Status::Denied);
  env.runUntilIdle();
  EXPECT_EQ(delegate->statuses.size(), 3u);

  // Another delegate gets its own first report.
  auto second = std::make_shared<RecordingManagerDelegate>();
  // A new delegate gets its own first report of the current status, Denied here.
  manager->setDelegate(second);
  env.runUntilIdle();
  EXPECT_EQ(second->statuses, (std::vector{Status::Denied}));
}

TEST_F(LocationManagerTest, delegateIsHeldWeakly) {
  auto manager = FakeLocationManager::create(Status::AuthorizedAlways);
  manager->setDelegate(delegate);
  delegate.reset();
  env.runUntilIdle();  // the pending report finds no delegate and does nothing
  // With its only strong reference gone, delegate() returns null.
  EXPECT_EQ(manager->delegate(), nullptr);
}

TEST_F(LocationManagerTest, fakeDeliversFixesOnlyWhileUpdatingAndAuthorised) {
  auto manager = FakeLocationManager::create(Status::Denied);
  manager->setDelegate(delegate);
  // Starting while Denied is accepted, but no fix is delivered and location stays empty.
  manager->startUpdatingLocation();
  manager->sendLocations({Location(1, 2)});
  env.runUntilIdle();
  EXPECT_TRUE(delegate->fixes.empty());
  EXPECT_FALSE(manager->location());

  manager->setAuthorizationStatus(Status::AuthorizedWhenInUse);
  manager->sendLocations({});  // an empty list is no fix
  // Both locations arrive as one batch, and location() keeps the last of them.
  manager->sendLocations({Location(1, 2), Location(3, 4)});
  env.runUntilIdle();
  ASSERT_EQ(delegate->fixes.size(), 1u);
  EXPECT_EQ(delegate->fixes[0].size(), 2u);
  EXPECT_EQ(manager->location(), Location(3, 4));

  manager->stopUpdatingLocation();
  // After stopUpdatingLocation, sent locations are dropped.
  manager->sendLocations({Location(5, 6)});
  env.runUntilIdle();
  EXPECT_EQ(delegate->fixes.size(), 1u);
}

TEST_F(LocationManagerTest, fakePromptsOnlyWhileNotDetermined) {
  auto manager = FakeLocationManager::create(Status::NotDetermined);
  // The prompt answer decides what the fake prompt grants while the status is NotDetermined.
  manager->setPromptAnswer(Status::AuthorizedWhenInUse);
  manager->setDelegate(delegate);
  manager->requestWhenInUseAuthorization();
  env.runUntilIdle();
  // The first report already carries the answer given within the same turn.
  EXPECT_EQ(delegate->statuses, (std::vector{Status::AuthorizedWhenInUse}));

  manager->setAuthorizationStatus(Status::Denied);
  env.runUntilIdle();
  // Once decided, a request is still counted, giving 2, but it prompts for nothing and changes no
  // status.
  manager->requestWhenInUseAuthorization();
  env.runUntilIdle();
  EXPECT_EQ(manager->authorizationStatus(), Status::Denied);
  EXPECT_EQ(delegate->statuses.size(), 2u);
  EXPECT_EQ(manager->authorizationRequestCount(), 2u);
}

TEST_F(LocationManagerTest, deviceManagerReadsStatusAndFixFromTheFile) {
  writeLocationFile(
      R"({"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917})");
  // make gives a device manager that reads the file just written, so the status is known before
  // any delegate is set.
  auto manager = LocationManager::make();
  EXPECT_EQ(manager->authorizationStatus(), Status::AuthorizedWhenInUse);
  manager->setDelegate(delegate);
  manager->startUpdatingLocation();
  env.runUntilIdle();
  EXPECT_EQ(delegate->statuses, (std::vector{Status::AuthorizedWhenInUse}));
  ASSERT_EQ(delegate->fixes.size(), 1u);
  EXPECT_EQ(delegate->fixes[0].back().coordinate, (LocationCoordinate2D{35.6895, 139.6917}));

  // An edit shows up on refresh: the new point as a fix, a new status as one report.
  writeLocationFile(R"({"status": "authorizedWhenInUse", "latitude": 48.85, "longitude": 2.35})");
  // refresh is only on DeviceLocationManager, hence the cast. Both refreshes run in one turn, and
  // the second withdraws access before the loop delivers, so the new point never arrives.
  std::static_pointer_cast<DeviceLocationManager>(manager)->refresh();
  writeLocationFile(R"({"status": "denied"})");
  std::static_pointer_cast<DeviceLocationManager>(manager)->refresh();
  env.runUntilIdle();
  ASSERT_EQ(delegate->fixes.size(), 1u);  // the fix came after access was withdrawn: dropped
  EXPECT_EQ(delegate->statuses.back(), Status::Denied);
  EXPECT_EQ(delegate->statuses.size(), 2u);
}

TEST_F(LocationManagerTest, devicePromptGrantsWithAPositionAndDeniesWithout) {
  struct Case {
    const char* file;  // nullptr: no file
    Status answer;
  };
  // With no status in the file, the prompt grants when the file holds a position, and denies when
  // there is no file or the position cannot be read, as with a bogus status and a string latitude.
  const Case cases[] = {
      {nullptr, Status::Denied},
      {R"({"latitude": 39.9, "longitude": 116.4})", Status::AuthorizedWhenInUse},
      {R"({"status": "bogus", "latitude": "39.9"})", Status::Denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // Removing the file first stops one case's remembered answer from carrying into the next.
    std::filesystem::remove(DeviceDirectory::systemDir() / "location.json");
    if (c.file) writeLocationFile(c.file);
    auto recorder = std::make_shared<RecordingManagerDelegate>();
    auto manager = DeviceLocationManager::create();
    ASSERT_EQ(manager->authorizationStatus(), Status::NotDetermined);
    manager->setDelegate(recorder);
    manager->startUpdatingLocation();
    manager->requestWhenInUseAuthorization();
    env.runUntilIdle();
    EXPECT_EQ(manager->authorizationStatus(), c.answer);
    EXPECT_EQ(recorder->statuses.back(), c.answer);
    // A grant delivers one fix because updating was started before the prompt.
    EXPECT_EQ(recorder->fixes.size(), c.answer == Status::Denied ? 0u : 1u);
    // The answer is remembered for the next manager (the next launch).
    EXPECT_EQ(DeviceLocationManager::create()->authorizationStatus(), c.answer);
  }
}

TEST_F(LocationManagerTest, deviceManagerFailsToStartWhenDenied) {
  writeLocationFile(R"({"status": "restricted", "latitude": 1.0, "longitude": 2.0})");
  auto manager = DeviceLocationManager::create();
  manager->setDelegate(delegate);
  manager->requestWhenInUseAuthorization();  // no prompt once decided
  manager->startUpdatingLocation();
  env.runUntilIdle();
  EXPECT_EQ(delegate->statuses, (std::vector{Status::Restricted}));
  EXPECT_TRUE(delegate->fixes.empty());
  ASSERT_EQ(delegate->errors.size(), 1u);
  // Starting updates while restricted reports one Refused error and no fixes.
  EXPECT_EQ(delegate->errors[0].kind, foundation::ErrorKind::Refused);
}

// What an outside hand leaves at the location file neither stalls the app nor fills its
// memory: it is refused with one line, moved aside, and the position is unknown.
TEST_F(LocationManagerTest, aLocationFileThatCannotBeUsedIsRefusedOnceAndMovedAside) {
  const auto file = DeviceDirectory::systemDir() / std::string(DeviceLocationManager::kFileName);
  for (const auto& c : testing::kHostileFiles) {
    SCOPED_TRACE(c.name);
    // Each hostile file is sized from the default JsonLimits maxBytes.
    testing::placeHostileFile(file, c.kind, foundation::JsonLimits{}.maxBytes);
    foundation::ConsoleCapture console;
    EXPECT_EQ(DeviceLocationManager::create()->authorizationStatus(), Status::NotDetermined);
    ASSERT_EQ(console.lines().size(), 1u);
    // The single line must begin with the file path, "refused (" and the case's reason.
    EXPECT_EQ(console.lines()[0].find(std::string("System/location.json refused (") + c.reason), 0u)
        << console.lines()[0];
    EXPECT_NE(console.lines()[0].find("; moved aside as location.json.corrupt-"),
              std::string::npos);
    // symlink_status checks the path itself, so even a dangling link left at the name fails the
    // test.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
  }
}

TEST_F(LocationManagerTest, statusTextRoundTrips) {
  // Casting 0 through 4 covers five statuses, and each must turn into text and back unchanged.
  for (int raw = 0; raw <= 4; ++raw) {
    const auto status = static_cast<Status>(raw);
    EXPECT_EQ(authorizationStatusFromString(toString(status)), status);
  }
  EXPECT_EQ(toString(Status::AuthorizedWhenInUse), "authorizedWhenInUse");
  // Parsing needs the exact text: "authorized" alone matches no status and gives an empty result.
  EXPECT_FALSE(authorizationStatusFromString("authorized"));
}

}  // namespace
}  // namespace corvane::location

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Coordinate.h"

namespace corvane::location {

// Whether the app may use the device's location. The raw values are the phone's (0 to 4).
enum class LocationAuthorizationStatus {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};

// The status as the system prints it and as System/location.json stores it:
// "notDetermined", "restricted", "denied", "authorizedAlways", "authorizedWhenInUse".
std::string_view toString(LocationAuthorizationStatus status);
// The reverse of toString(); nullopt for any other text.
std::optional<LocationAuthorizationStatus> authorizationStatusFromString(std::string_view text);
// AuthorizedAlways or AuthorizedWhenInUse.
bool isAuthorized(LocationAuthorizationStatus status);

// Desired-accuracy values in metres; the negative ones are the system's named levels.
inline constexpr double kLocationAccuracyBestForNavigation = -2.0;
inline constexpr double kLocationAccuracyBest = -1.0;
inline constexpr double kLocationAccuracyNearestTenMeters = 10.0;
inline constexpr double kLocationAccuracyKilometer = 1000.0;
// A distance filter of "report every move".
inline constexpr double kDistanceFilterNone = -1.0;

// One fix: where and when (seconds since 1970 on the main loop's clock). A plain value.
struct Location {
  LocationCoordinate2D coordinate;
  double timestamp = 0.0;

  Location() = default;
  Location(double latitude, double longitude, double timestampSeconds = 0.0)
      : coordinate{latitude, longitude}, timestamp(timestampSeconds) {}
  bool operator==(const Location&) const = default;
};

class LocationManager;

// Receives a manager's reports, always on the main loop, never inside the call that caused
// them. Only the newer authorisation callback exists: one without the status, which the
// delegate reads from the manager.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManagerDidChangeAuthorization(LocationManager& manager) { (void)manager; }
  // `locations` is never empty; the last element is the newest fix.
  virtual void didUpdateLocations(LocationManager& manager,
                                  const std::vector<Location>& locations) {
    (void)manager;
    (void)locations;
  }
  virtual void didFailWithError(LocationManager& manager, const foundation::Error& error) {
    (void)manager;
    (void)error;
  }
};

// The location manager a screen creates and keeps. Lives in a std::shared_ptr (make(), or
// std::make_shared of a subclass); the delegate is held weakly. Main thread only.
//
// When the status is reported: once on the main-loop turn after a delegate is first set (a
// different delegate counts as a new one; setting the same delegate again reports nothing),
// and after that once per change of the status. Changes that cancel out before the report
// runs are not reported. Fixes are delivered on a later main-loop turn, only while updating
// and authorised.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  using Factory = std::function<std::shared_ptr<LocationManager>()>;

  // A manager from the installed factory; by default a DeviceLocationManager.
  static std::shared_ptr<LocationManager> make();
  // Installs the factory make() uses (tests install one that returns a fake); an empty one
  // restores the default.
  static void setFactory(Factory factory);

  virtual ~LocationManager() = default;
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);

  // Plain settings; the stand-ins keep them but do not change their fixes by them.
  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }

  // The app's current status, read at call time.
  LocationAuthorizationStatus authorizationStatus() const { return status_; }
  // The last fix delivered to the delegate; nullopt before the first.
  const std::optional<Location>& location() const { return location_; }
  bool isUpdatingLocation() const { return updating_; }

  // Asks the user for when-in-use access. Only a NotDetermined status leads to a prompt and,
  // later, to a change; for any other status it does nothing and reports nothing.
  virtual void requestWhenInUseAuthorization() = 0;
  // Starts or stops delivering fixes. Starting while authorised delivers the current fix on a
  // later turn; starting while Denied or Restricted reports didFailWithError (Refused).
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation();

 protected:
  LocationManager() = default;

  // Sets the status and, when it differs from the last one reported, schedules a report.
  void changeAuthorizationStatus(LocationAuthorizationStatus status);
  // Schedules delivery of `locations` (ignored when empty) on the next turn; the manager's
  // location() becomes the last one when it is delivered. Dropped when no longer updating or
  // authorised by then.
  void deliverLocations(std::vector<Location> locations);
  void deliverError(foundation::Error error);
  void setUpdating(bool updating) { updating_ = updating; }

 private:
  void scheduleAuthorizationReport();
  void reportAuthorization();

  std::weak_ptr<LocationManagerDelegate> delegate_;
  // The delegate that last received a status report, and that status.
  std::weak_ptr<LocationManagerDelegate> reportedDelegate_;
  std::optional<LocationAuthorizationStatus> reportedStatus_;
  bool reportScheduled_ = false;

  double desiredAccuracy_ = kLocationAccuracyBest;
  double distanceFilter_ = kDistanceFilterNone;
  LocationAuthorizationStatus status_ = LocationAuthorizationStatus::NotDetermined;
  std::optional<Location> location_;
  bool updating_ = false;
};

// The desktop's manager: the status and the position come from System/location.json in the
// device directory, which a user or a test may edit:
//
//   {"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917}
//
// A missing file, or one without a known "status", means NotDetermined. The "prompt" of
// requestWhenInUseAuthorization() has no one to ask: it grants AuthorizedWhenInUse when the
// file holds a position and answers Denied when it does not (a desktop without a position
// cannot locate itself, and the app then falls back on its IP lookup); the answer is written
// back to the file and reported on a later turn. Edits made while the app runs are picked up
// by refresh().
class DeviceLocationManager final : public LocationManager {
 public:
  static constexpr std::string_view kFileName = "location.json";

  static std::shared_ptr<DeviceLocationManager> create();

  void requestWhenInUseAuthorization() override;
  void startUpdatingLocation() override;

  // Reads the file again: a changed status is reported; while updating, a changed position is
  // delivered as a new fix.
  void refresh();

 private:
  DeviceLocationManager() = default;
  struct FileState;
  static FileState readFile();

  std::optional<LocationCoordinate2D> position_;
  bool promptPending_ = false;
};

// A manager for tests: nothing happens until the test says so. Reports still follow the rule
// above and still arrive on the main loop.
class FakeLocationManager final : public LocationManager {
 public:
  static std::shared_ptr<FakeLocationManager> create(
      LocationAuthorizationStatus status = LocationAuthorizationStatus::NotDetermined);

  void requestWhenInUseAuthorization() override;
  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;

  // Changes the status (reported per the rule).
  void setAuthorizationStatus(LocationAuthorizationStatus status);
  // When set, a request made while NotDetermined changes the status to this answer.
  void setPromptAnswer(std::optional<LocationAuthorizationStatus> answer) {
    promptAnswer_ = answer;
  }
  // Delivers fixes (next turn) as if the device had moved; needs updating and authorised.
  void sendLocations(std::vector<Location> locations) { deliverLocations(std::move(locations)); }
  void sendError(foundation::Error error) { deliverError(std::move(error)); }

  std::size_t authorizationRequestCount() const { return authorizationRequests_; }
  std::size_t startCount() const { return starts_; }
  std::size_t stopCount() const { return stops_; }

 private:
  FakeLocationManager() = default;
  std::optional<LocationAuthorizationStatus> promptAnswer_;
  std::size_t authorizationRequests_ = 0;
  std::size_t starts_ = 0;
  std::size_t stops_ = 0;
};

}  // namespace corvane::location

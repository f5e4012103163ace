/*
 * Implements the location manager's status reports and fix delivery, the desktop manager that
 * reads System/location.json, and the test fake. Subclasses change state through
 * changeAuthorizationStatus(), deliverLocations() and deliverError(), each of which posts its work
 * to the main loop with a weak pointer to the manager, so a manager destroyed before that turn
 * delivers nothing. Status reports are merged: one pending report at a time, which at run time
 * compares the current delegate and status with the last ones reported. make() reads a factory
 * shared under a mutex, which the singleton registry clears between tests.
 */
#include "platform/location/LocationManager.h"

#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/json/Value.h"

namespace corvane::location {

namespace {

using foundation::DeviceDirectory;
using foundation::MainLoop;

// The order must match the enum's raw values 0 to 4: toString() indexes this table by the value
// and authorizationStatusFromString() turns the matching index back into the enum.
constexpr std::array<std::string_view, 5> kStatusNames = {
    "notDetermined", "restricted", "denied", "authorizedAlways", "authorizedWhenInUse"};

std::mutex& managerFactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

LocationManager::Factory& installedManagerFactory() {
  static LocationManager::Factory factory;
  return factory;
}

// Two weak pointers name the same object (or are both empty).
bool sameOwner(const std::weak_ptr<LocationManagerDelegate>& a,
               const std::weak_ptr<LocationManagerDelegate>& b) {
  // owner_before compares control blocks, not pointees, so this still tells two delegates apart
  // after one has expired, and two empty pointers count as the same.
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

std::string_view toString(LocationAuthorizationStatus status) {
  // at() throws std::out_of_range for a value cast from outside 0 to 4.
  return kStatusNames.at(static_cast<std::size_t>(status));
}

std::optional<LocationAuthorizationStatus> authorizationStatusFromString(std::string_view text) {
  for (std::size_t i = 0; i < kStatusNames.size(); ++i) {
    // For example "denied" matches index 2 and yields Denied; the match is exact and
    // case-sensitive.
    if (kStatusNames[i] == text) return static_cast<LocationAuthorizationStatus>(i);
  }
  return std::nullopt;
}

bool isAuthorized(LocationAuthorizationStatus status) {
  return status == LocationAuthorizationStatus::AuthorizedAlways ||
         status == LocationAuthorizationStatus::AuthorizedWhenInUse;
}

// ---- LocationManager -------------------------------------------------------------------------

std::shared_ptr<LocationManager> LocationManager::make() {
  // The factory is copied under the lock and called outside it, so a factory that itself calls
  // setFactory() cannot deadlock.
  Factory factory;
  {
    std::lock_guard lock(managerFactoryMutex());
    factory = installedManagerFactory();
  }
  if (factory) {
    // A factory that returns null falls through to the device manager.
    if (auto manager = factory()) return manager;
  }
  return DeviceLocationManager::create();
}

void LocationManager::setFactory(Factory factory) {
  std::lock_guard lock(managerFactoryMutex());
  installedManagerFactory() = std::move(factory);
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
  delegate_ = std::move(delegate);
  // Setting an expired delegate, or the same one again, schedules nothing; a different live
  // delegate gets a report even if the status has not changed.
  if (!delegate_.expired() && !sameOwner(delegate_, reportedDelegate_)) {
    scheduleAuthorizationReport();
  }
}

void LocationManager::stopUpdatingLocation() {
  updating_ = false;
}

void LocationManager::changeAuthorizationStatus(LocationAuthorizationStatus status) {
  // An unchanged status schedules nothing.
  if (status == status_) return;
  status_ = status;
  scheduleAuthorizationReport();
}

void LocationManager::scheduleAuthorizationReport() {
  // Several causes within one turn lead to one report, which then compares against what the
  // current delegate last heard.
  if (reportScheduled_) return;
  reportScheduled_ = true;
  MainLoop::main().async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->reportAuthorization();
  });
}

void LocationManager::reportAuthorization() {
  // Cleared before the delegate is called, so a status change made inside the callback can
  // schedule a further report.
  reportScheduled_ = false;
  auto delegate = delegate_.lock();
  if (!delegate) return;
  const bool newDelegate = !sameOwner(delegate_, reportedDelegate_);
  // Changes that cancel out are dropped here: NotDetermined to Denied and back within one turn
  // leaves reportedStatus_ equal to status_.
  if (!newDelegate && reportedStatus_ == status_) return;
  // Recorded before the callback, so a setDelegate() of the same delegate from inside it reports
  // nothing more.
  reportedDelegate_ = delegate_;
  reportedStatus_ = status_;
  delegate->locationManagerDidChangeAuthorization(*this);
}

void LocationManager::deliverLocations(std::vector<Location> locations) {
  if (locations.empty()) return;
  MainLoop::main().async([weak = weak_from_this(), locations = std::move(locations)] {
    auto self = weak.lock();
    // Updating and authorisation are checked when the fixes arrive, not when they were sent, so a
    // stop or a lost grant in between drops them.
    if (!self || !self->updating_ || !isAuthorized(self->status_)) return;
    self->location_ = locations.back();
    if (auto delegate = self->delegate_.lock()) delegate->didUpdateLocations(*self, locations);
  });
}

void LocationManager::deliverError(foundation::Error error) {
  // Errors go to the delegate whether or not the manager is updating or authorised.
  MainLoop::main().async([weak = weak_from_this(), error = std::move(error)] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate_.lock()) delegate->didFailWithError(*self, error);
  });
}

// ---- DeviceLocationManager -------------------------------------------------------------------

struct DeviceLocationManager::FileState {
  std::optional<LocationAuthorizationStatus> status;
  std::optional<LocationCoordinate2D> position;
};

std::shared_ptr<DeviceLocationManager> DeviceLocationManager::create() {
  auto manager = std::shared_ptr<DeviceLocationManager>(new DeviceLocationManager());
  // The initial read sets the status before any delegate exists; that report finds no delegate and
  // records nothing, so the first setDelegate() still gets its report.
  manager->refresh();
  return manager;
}

DeviceLocationManager::FileState DeviceLocationManager::readFile() {
  FileState state;
  // A person writes this file by hand: one that cannot be used is named once and moved aside.
  const auto file =
      foundation::BoundedFile::readJsonObject(DeviceDirectory::systemDir() / std::string(kFileName),
                                              {}, "System/" + std::string(kFileName));
  // A missing or unusable file gives an empty state, which refresh() reads as NotDetermined with
  // no position.
  if (!file) return state;
  const json::Value& value = *file;
  if (value["status"].isString()) {
    state.status = authorizationStatusFromString(value["status"].asText());
  }
  if (value["latitude"].isNumber() && value["longitude"].isNumber()) {
    const double latitude = value["latitude"].asDouble();
    const double longitude = value["longitude"].asDouble();
    // Out-of-range or NaN values give no position: a latitude of 95 fails the test, and so does
    // NaN, since any comparison with NaN is false.
    if (std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0) {
      state.position = LocationCoordinate2D{latitude, longitude};
    }
  }
  return state;
}

void DeviceLocationManager::refresh() {
  const FileState file = readFile();
  const auto oldPosition = position_;
  position_ = file.position;
  changeAuthorizationStatus(file.status.value_or(LocationAuthorizationStatus::NotDetermined));
  // Only a new position is delivered: rereading an unchanged file while updating sends no fix.
  if (isUpdatingLocation() && position_ && position_ != oldPosition) {
    deliverLocations({Location(position_->latitude, position_->longitude, MainLoop::main().now())});
  }
}

void DeviceLocationManager::requestWhenInUseAuthorization() {
  // A second request while the first prompt is pending, or once a status is known, does nothing.
  if (authorizationStatus() != LocationAuthorizationStatus::NotDetermined || promptPending_) return;
  promptPending_ = true;
  // The prompt answers on a later turn, as a user would.
  MainLoop::main().async([weak = weak_from_this()] {
    auto base = weak.lock();
    if (!base) return;
    // Only a DeviceLocationManager posts this task, so the object behind the weak pointer is one.
    auto& self = static_cast<DeviceLocationManager&>(*base);
    self.promptPending_ = false;
    FileState file = readFile();
    if (file.status && *file.status != LocationAuthorizationStatus::NotDetermined) {
      // Someone decided in the meantime; take their answer.
      self.refresh();
      return;
    }
    // The desktop cannot locate itself without a position, so it grants access only when the file
    // holds one.
    const auto answer = file.position ? LocationAuthorizationStatus::AuthorizedWhenInUse
                                      : LocationAuthorizationStatus::Denied;
    auto stored = json::Value::object({{"status", std::string(toString(answer))}});
    if (file.position) {
      stored.set("latitude", file.position->latitude);
      stored.set("longitude", file.position->longitude);
    }
    // A failed write only means the question is asked again next time; what the reader would
    // refuse is not written.
    if (auto text = stored.renderPretty(2);
        text && foundation::BoundedFile::parseJsonObject(*text, {})) {
      (void)DeviceDirectory::writeFileAtomically(
          DeviceDirectory::systemDir() / std::string(kFileName), *text + "\n");
    }
    // The position comes from the file read on this turn, not the one read at create() or
    // refresh().
    self.position_ = file.position;
    self.changeAuthorizationStatus(answer);
    // A start made while NotDetermined set the updating flag but delivered nothing; calling start
    // again now that access is granted delivers the current fix.
    if (self.isUpdatingLocation() && isAuthorized(answer)) self.startUpdatingLocation();
  });
}

void DeviceLocationManager::startUpdatingLocation() {
  // The flag is set before the checks, so a refused or still-undecided start leaves the manager
  // marked as updating.
  setUpdating(true);
  const auto status = authorizationStatus();
  if (status == LocationAuthorizationStatus::Denied ||
      status == LocationAuthorizationStatus::Restricted) {
    deliverError(
        foundation::makeError(foundation::ErrorKind::Refused, "location access is not granted"));
    return;
  }
  // NotDetermined delivers nothing now and reports no error.
  if (!isAuthorized(status)) return;  // starts delivering once access is granted
  // Authorised but without a position in the file: Unavailable rather than a fix.
  if (!position_) {
    deliverError(
        foundation::makeError(foundation::ErrorKind::Unavailable, "the location is unknown"));
    return;
  }
  deliverLocations({Location(position_->latitude, position_->longitude, MainLoop::main().now())});
}

// ---- FakeLocationManager ---------------------------------------------------------------------

std::shared_ptr<FakeLocationManager> FakeLocationManager::create(
    LocationAuthorizationStatus status) {
  auto manager = std::shared_ptr<FakeLocationManager>(new FakeLocationManager());
  // The starting status is the state of the world, not a change: no report besides the
  // first one a delegate gets.
  manager->changeAuthorizationStatus(status);
  return manager;
}

void FakeLocationManager::requestWhenInUseAuthorization() {
  ++authorizationRequests_;
  // Every call is counted, even one that changes nothing; without a prompt answer the status stays
  // NotDetermined.
  if (authorizationStatus() == LocationAuthorizationStatus::NotDetermined && promptAnswer_) {
    changeAuthorizationStatus(*promptAnswer_);
  }
}

void FakeLocationManager::startUpdatingLocation() {
  ++starts_;
  // The fake delivers no fix on start; fixes come only from sendLocations().
  setUpdating(true);
}

void FakeLocationManager::stopUpdatingLocation() {
  ++stops_;
  // The base method clears the updating flag, so fixes already posted are dropped when they
  // arrive.
  LocationManager::stopUpdatingLocation();
}

void FakeLocationManager::setAuthorizationStatus(LocationAuthorizationStatus status) {
  changeAuthorizationStatus(status);
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kLocationManagerResetRegistered =
    foundation::SingletonRegistry::add("LocationManager", [] { LocationManager::setFactory({}); });
}  // namespace

}  // namespace corvane::location

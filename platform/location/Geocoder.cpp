/*
 * Provides the process-wide geocoder factory and a test geocoder, both answering through deliver,
 * which posts each completion to the main loop so it never runs inside the request call. make()
 * copies the installed factory under a mutex and calls that copy outside the lock. With no
 * factory, or one that returns null, it hands out UnavailableGeocoder. FakeGeocoder records
 * requests and either answers each at once with a stored answer or queues the completion until the
 * test answers, oldest first. A SingletonRegistry hook clears the factory between tests.
 */
#include "platform/location/Geocoder.h"

#include <mutex>
#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::location {

namespace {

void deliver(Geocoder::Completion completion, std::optional<std::vector<Placemark>> placemarks,
             std::optional<foundation::Error> error) {
  foundation::MainLoop::main().async([completion = std::move(completion),
                                      placemarks = std::move(placemarks),
                                      error = std::move(error)]() mutable {
    completion(std::move(placemarks), std::move(error));
  });
}

// The stand-in until a program installs a real geocoder.
class UnavailableGeocoder final : public Geocoder {
 public:
  void reverseGeocode(double, double, std::string, Completion completion) override {
    deliver(std::move(completion), std::nullopt,
            foundation::makeError(foundation::ErrorKind::Unavailable, "no geocoder is available"));
  }
};

std::mutex& geocoderFactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

Geocoder::Factory& installedGeocoderFactory() {
  static Geocoder::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<Geocoder> Geocoder::make() {
  Factory factory;
  {
    std::lock_guard lock(geocoderFactoryMutex());
    factory = installedGeocoderFactory();
  }
  // Calling the copy outside the lock lets a factory itself call make or setFactory without
  // deadlocking.
  if (factory) {
    if (auto geocoder = factory()) return geocoder;
  }
  return std::make_shared<UnavailableGeocoder>();
}

void Geocoder::setFactory(Factory factory) {
  std::lock_guard lock(geocoderFactoryMutex());
  installedGeocoderFactory() = std::move(factory);
}

void FakeGeocoder::reverseGeocode(double latitude, double longitude, std::string language,
                                  Completion completion) {
  requests_.push_back({latitude, longitude, std::move(language)});
  if (automatic_) {
    // The stored answer is copied, not moved, so it can answer every later request too.
    deliver(std::move(completion), automatic_->placemarks, automatic_->error);
    return;
  }
  pending_.push_back(std::move(completion));
}

bool FakeGeocoder::complete(std::optional<std::vector<Placemark>> placemarks,
                            std::optional<foundation::Error> error) {
  if (pending_.empty()) return false;
  // The completion is moved out before erasing and then delivered, so the oldest request is
  // answered first and pendingCount already excludes it.
  Completion completion = std::move(pending_.front());
  pending_.erase(pending_.begin());
  deliver(std::move(completion), std::move(placemarks), std::move(error));
  return true;
}

bool FakeGeocoder::succeed(std::vector<Placemark> placemarks) {
  return complete(std::move(placemarks), std::nullopt);
}

bool FakeGeocoder::fail(std::string message) {
  return complete(std::nullopt,
                  foundation::makeError(foundation::ErrorKind::Network, std::move(message)));
}

void FakeGeocoder::answerAutomatically(std::optional<std::vector<Placemark>> placemarks,
                                       std::optional<foundation::Error> error) {
  automatic_ = Answer{std::move(placemarks), std::move(error)};
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kGeocoderResetRegistered =
    foundation::SingletonRegistry::add("Geocoder", [] { Geocoder::setFactory({}); });
}  // namespace

}  // namespace corvane::location

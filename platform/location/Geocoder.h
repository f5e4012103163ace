#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Placemark.h"

namespace corvane::location {

// Turns a coordinate into the addresses around it.
//
// A request completes exactly once, always later and on the main loop, never inside the
// call: with the placemarks (best first, possibly none) or with an error whose message can be
// shown. A geocoder holds its pending completions, and with them whatever they capture, until
// they have run. Requests are made and answered on the main thread.
class Geocoder {
 public:
  using Completion = std::function<void(std::optional<std::vector<Placemark>> placemarks,
                                        std::optional<foundation::Error> error)>;
  using Factory = std::function<std::shared_ptr<Geocoder>()>;

  virtual ~Geocoder() = default;

  // `language` is a localisation identifier ("en", "zh-Hans") for the names in the answer.
  virtual void reverseGeocode(double latitude, double longitude, std::string language,
                              Completion completion) = 0;

  // A new geocoder from the installed factory. Until a program installs one, every request
  // fails with an Unavailable error.
  static std::shared_ptr<Geocoder> make();
  // Installs the factory make() uses; an empty one restores the default.
  static void setFactory(Factory factory);
};

// A geocoder for tests: records every request and answers when the test says so, or at once
// with a scripted answer. Answers still arrive on the main loop, on its next turn.
class FakeGeocoder final : public Geocoder {
 public:
  struct Request {
    double latitude = 0;
    double longitude = 0;
    std::string language;
  };

  void reverseGeocode(double latitude, double longitude, std::string language,
                      Completion completion) override;

  // Every request made so far, in order.
  const std::vector<Request>& requests() const { return requests_; }
  // Requests not answered yet.
  std::size_t pendingCount() const { return pending_.size(); }

  // Answers the oldest pending request; false when none is pending.
  bool succeed(std::vector<Placemark> placemarks);
  bool fail(std::string message);
  // Answers the oldest pending request with exactly these values (both may be empty).
  bool complete(std::optional<std::vector<Placemark>> placemarks,
                std::optional<foundation::Error> error);

  // From now on, answers every new request with these values without waiting.
  void answerAutomatically(std::optional<std::vector<Placemark>> placemarks,
                           std::optional<foundation::Error> error = std::nullopt);

 private:
  struct Answer {
    std::optional<std::vector<Placemark>> placemarks;
    std::optional<foundation::Error> error;
  };
  std::vector<Request> requests_;
  std::vector<Completion> pending_;
  std::optional<Answer> automatic_;
};

}  // namespace corvane::location

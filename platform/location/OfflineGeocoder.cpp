#include "platform/location/OfflineGeocoder.h"

#include <atomic>
#include <deque>
#include <thread>
#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::location {

namespace {

// The one load of the bundle's index per process, on a worker, and the requests that wait for
// it. `waiting` and `started` belong to the main thread; `ready` is set by the worker once
// PlaceIndex::shared() holds its answer.
struct SharedLoad {
  struct Request {
    double latitude;
    double longitude;
    std::string language;
    Geocoder::Completion completion;
  };

  std::atomic<bool> ready{false};
  bool started = false;
  std::deque<Request> waiting;
  std::thread worker;

  static SharedLoad& shared() {
    static SharedLoad load;
    return load;
  }

  // The worker reads the bundle; it must be done before the statics it reads go at exit.
  ~SharedLoad() {
    if (worker.joinable()) worker.join();
  }

  void start() {
    if (started) return;
    started = true;
    auto work = foundation::MainLoop::main().beginOutsideWork();
    worker = std::thread([this, work = std::move(work)]() mutable {
      (void)PlaceIndex::shared();
      ready.store(true, std::memory_order_release);
      foundation::MainLoop::main().async([this] { answerWaiting(); });
      work.end();
    });
  }

  void answerWaiting() {
    // With the queue emptied first, each request goes straight through, in the order asked.
    std::deque<Request> requests = std::move(waiting);
    waiting.clear();
    for (Request& request : requests) {
      OfflineGeocoder().reverseGeocode(request.latitude, request.longitude,
                                       std::move(request.language), std::move(request.completion));
    }
  }
};

// Tests begin as a fresh process would; the index, once loaded, stays (it is immutable).
[[maybe_unused]] const bool kOfflineGeocoderResetRegistered = foundation::SingletonRegistry::add(
    "OfflineGeocoder", [] { SharedLoad::shared().waiting.clear(); });

}  // namespace

OfflineGeocoder::OfflineGeocoder(foundation::Result<std::shared_ptr<const PlaceIndex>> index)
    : index_(std::move(index)) {
  if (*index_ && **index_ == nullptr) {
    index_ = foundation::makeError(foundation::ErrorKind::NotFound, "no place index");
  }
}

const foundation::Result<std::shared_ptr<const PlaceIndex>>& OfflineGeocoder::index() const {
  return index_ ? *index_ : PlaceIndex::shared();
}

foundation::Result<std::vector<Placemark>> OfflineGeocoder::placemarks(
    double latitude, double longitude, std::string_view language) const {
  const auto& index = this->index();
  if (!index) return index.error();
  auto placemark = (*index)->placemarkAt({latitude, longitude}, placeLanguageFor(language));
  if (!placemark) return std::vector<Placemark>{};
  return std::vector<Placemark>{std::move(*placemark)};
}

void OfflineGeocoder::reverseGeocode(double latitude, double longitude, std::string language,
                                     Completion completion) {
  SharedLoad& load = SharedLoad::shared();
  // Once the index is in, earlier requests may still wait for the main loop to answer them; a
  // new one queues behind them rather than overtake them.
  if (!index_ && (!load.ready.load(std::memory_order_acquire) || !load.waiting.empty())) {
    load.waiting.push_back({latitude, longitude, std::move(language), std::move(completion)});
    load.start();
    return;
  }
  auto answer = placemarks(latitude, longitude, language);
  foundation::MainLoop::main().async(
      [completion = std::move(completion), answer = std::move(answer)]() mutable {
        if (answer) {
          completion(std::move(answer.value()), std::nullopt);
        } else {
          completion(std::nullopt, answer.error());
        }
      });
}

}  // namespace corvane::location

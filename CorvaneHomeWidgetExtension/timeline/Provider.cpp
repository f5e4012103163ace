#include "CorvaneHomeWidgetExtension/timeline/Provider.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/AppGroupUtility.h"
#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherSampleData.h"
#include "CorvaneShared/NumberText.h"
#include "CorvaneShared/SavedCityLookup.h"
#include "CorvaneShared/ServiceSession.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/location/Coordinate.h"

namespace corvane::widget {

using foundation::Console;
using foundation::Error;
using foundation::ErrorKind;
using foundation::Result;
using shared::ServiceStep;
using widgets::Completion;
using widgets::Timeline;
using widgets::TimelineReloadPolicy;

// Widgets of one place and unit that ask while a refresh for it is under way (a reload asks
// every placed widget at once) wait for that refresh instead of making their own: one token,
// weather and air-quality exchange and one decryption of each answer serve them all. Each
// still gets its own entry, dated when it asked, and its own next update two hours after that.
struct Provider::Refresh : std::enable_shared_from_this<Provider::Refresh> {
  // What a refresh asks: over which client, for which coordinates, in which unit.
  using Key = std::tuple<const net::HttpClient*, double, double, std::string>;
  struct Waiter {
    Completion<Timeline<SimpleEntry>> completion;
    double startTime = 0;
    RefreshPlace place;  // its own location text; the coordinates and unit are the refresh's
    // What the host says about the timeline: whether a newer one was asked for the same widget.
    std::function<bool()> superseded;

    bool isSuperseded() const { return superseded && superseded(); }
  };
  std::shared_ptr<shared::ServiceSession> session;
  Key key;
  std::vector<Waiter> waiters;  // the widget that started it first
  RefreshPlace place;
  CorvaneWidgetData data;
  std::shared_ptr<const shared::WeatherRecord> weather;  // null until weather arrived

  // The next request of the refresh, for its place.
  void ask(ServiceStep step,
           void (*handle)(const std::shared_ptr<Refresh>&, const Result<std::string>&)) {
    auto self = shared_from_this();
    session->request(step, place.latitude, place.longitude,
                     [self, handle](Result<std::string> answer) { handle(self, answer); });
  }

  // Whether every widget it serves has asked for a newer timeline since: then its answers
  // are not taken (an older weather answered last would replace the newer one).
  bool superseded() const;
};

namespace {

// The refreshes under way; main thread.
std::map<Provider::Refresh::Key, std::weak_ptr<Provider::Refresh>>& refreshesUnderWay() {
  static std::map<Provider::Refresh::Key, std::weak_ptr<Provider::Refresh>> refreshes;
  return refreshes;
}

[[maybe_unused]] const bool kRefreshesResetRegistered = foundation::SingletonRegistry::add(
    "widget.Provider.refreshes", [] { refreshesUnderWay().clear(); });

// The process's shared client; used on the main thread only.
std::shared_ptr<net::HttpClient>& sharedClient() {
  static std::shared_ptr<net::HttpClient> shared;
  return shared;
}

std::string_view kindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotFound:
      return "not found";
    case ErrorKind::InvalidInput:
      return "invalid request";
    case ErrorKind::Io:
      return "i/o failure";
    case ErrorKind::Network:
      return "network failure";
    case ErrorKind::Timeout:
      return "timed out";
    case ErrorKind::Refused:
      return "connection refused";
    case ErrorKind::Tls:
      return "TLS failure";
    case ErrorKind::HttpStatus:
      return "HTTP status";
    case ErrorKind::Parse:
      return "unreadable answer";
    case ErrorKind::Crypto:
      return "crypto failure";
    case ErrorKind::Storage:
      return "storage failure";
    case ErrorKind::Unavailable:
      return "unavailable";
    case ErrorKind::Cancelled:
      return "cancelled";
  }
  return "failure";
}

// The printed form of a failed request: what failed and its kind (and status), nothing the
// request carried. The client's messages are kept out too, so no text of a request (its URL
// holds the secret) can ever reach the console through them; only an unreadable answer is
// told why, by fixed texts. A failed air-quality request is announced by its handler's name
// first.
void printError(ServiceStep step, const Error& error) {
  std::string_view request = "token";
  switch (step) {
    case ServiceStep::token:
      break;
    case ServiceStep::weather:
      request = "weather";
      break;
    case ServiceStep::airQuality:
      Console::print("InitAirQuality1 error");
      request = "air quality";
      break;
    case ServiceStep::airQualityFallback:
      Console::print("InitAirQuality2 error");
      request = "air quality fallback";
      break;
  }
  std::string line = std::string(request) + " error: " + std::string(kindName(error.kind));
  if (error.kind == ErrorKind::HttpStatus) line += " " + std::to_string(error.code);
  // Written by the client and the session's readers: none holds anything of the request or
  // of the answer.
  if (error.kind == ErrorKind::Parse) line += " (" + error.message + ")";
  Console::print(line);
}

// The token lives only in the refresh that asked for it: it is neither read from nor written
// to any defaults.
std::shared_ptr<shared::ServiceSession> makeSession(std::shared_ptr<net::HttpClient> http,
                                                    Provider::Decrypt decrypt) {
  shared::ServiceSession::Options options;
  options.http = std::move(http);
  options.decrypt = std::move(decrypt);
  options.weatherTimeoutSeconds = Provider::kDataTimeoutSeconds;
  options.airQualityTimeoutSeconds = Provider::kDataTimeoutSeconds;
  options.airQualityFallbackTimeoutSeconds = Provider::kDataTimeoutSeconds;
  options.printFailure = printError;
  return shared::ServiceSession::make(std::move(options));
}

// What a waiting widget shows of the refresh's answers: the same reading, under its own name.
CorvaneWidgetData recordFor(const Provider::Refresh& refresh, const RefreshPlace& place) {
  if (place.location == refresh.place.location) return refresh.data;
  if (!refresh.weather) return placeOnlyRecord(place);
  CorvaneWidgetData data = readWeatherDocument(*refresh.weather, place);
  data.aqi = refresh.data.aqi;
  return data;
}

void complete(const std::shared_ptr<Provider::Refresh>& refresh) {
  auto& underWay = refreshesUnderWay();
  if (auto found = underWay.find(refresh->key);
      found != underWay.end() && found->second.lock() == refresh) {
    underWay.erase(found);
  }
  // Every waiter's record is the same one: the entries share it.
  for (auto& waiter : std::exchange(refresh->waiters, {})) {
    SimpleEntry entry;
    entry.date = waiter.startTime;
    entry.configuration = DynamicConfigurationIntent();  // a fresh intent, as for every timeline
    entry.data = recordFor(*refresh, waiter.place);
    entry.weather = refresh->weather;
    waiter.completion(Timeline<SimpleEntry>{
        {std::move(entry)},
        TimelineReloadPolicy::after(waiter.startTime + Provider::kTimelineIntervalSeconds)});
  }
}

SimpleEntry sampleEntry(DynamicConfigurationIntent configuration) {
  SimpleEntry entry;
  entry.date = foundation::MainLoop::main().now();
  entry.configuration = std::move(configuration);
  entry.data = sampleWidgetData();
  entry.weather = WeatherSampleData::sampleWeather();
  return entry;
}

}  // namespace

bool Provider::Refresh::superseded() const {
  return std::all_of(waiters.begin(), waiters.end(),
                     [](const Waiter& waiter) { return waiter.isSuperseded(); });
}

// The shared client is taken when a refresh starts, so listing the widgets starts no transfer
// thread.
Provider::Provider() = default;

Provider::Provider(std::shared_ptr<net::HttpClient> http, Decrypt decrypt)
    : http_(std::move(http)), decrypt_(std::move(decrypt)) {}

std::size_t Provider::maximumAnswerBytes() {
  const char* text = std::getenv("CORVANE_WIDGET_ANSWER_LIMIT");
  if (!text) return kMaximumAnswerBytes;
  const std::string_view given(text);
  std::size_t bytes = 0;
  const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), bytes);
  if (error != std::errc() || end != given.data() + given.size() || bytes == 0 ||
      bytes > kMaximumAnswerBytes) {
    return kMaximumAnswerBytes;
  }
  return bytes;
}

std::shared_ptr<net::HttpClient> Provider::sharedHttpClient() {
  auto& shared = sharedClient();
  if (!shared) {
    shared = shared::ServiceSession::makeHttpClient(kClientTimeoutSeconds, maximumAnswerBytes());
  }
  return shared;
}

void Provider::setSharedHttpClient(std::shared_ptr<net::HttpClient> client) {
  sharedClient() = std::move(client);
}

// ---- Previews -----------------------------------------------------------------------------

SimpleEntry Provider::placeholder(const widgets::TimelineProviderContext&) {
  return sampleEntry(DynamicConfigurationIntent());
}

void Provider::getSnapshot(const DynamicConfigurationIntent& configuration,
                           const widgets::TimelineProviderContext&,
                           Completion<SimpleEntry> completion) {
  // The answer is ready now, but a completion is always called after the request returned.
  foundation::MainLoop::main().async(
      [completion, entry = sampleEntry(configuration)] { completion(entry); });
}

// ---- Refresh ------------------------------------------------------------------------------

RefreshPlace Provider::refreshPlace(const DynamicConfigurationIntent& configuration) {
  RefreshPlace place;
  place.location = AppGroupUtility().location.value_or("");
  const location::LocationCoordinate2D shared{
      PublicFunction::coordinate(AppGroupUtility().latitude.value_or("")).value_or(0),
      PublicFunction::coordinate(AppGroupUtility().longitude.value_or("")).value_or(0)};
  // A point that is no place on the globe counts as one that cannot be read.
  if (location::isValid(shared)) {
    place.latitude = shared.latitude;
    place.longitude = shared.longitude;
  }
  const std::string unit = AppGroupUtility().temperatureUint.value_or("");
  place.unit = unit.empty() ? "metric" : unit;

  const auto chosen = configuration.place();
  const std::string identifier = chosen ? chosen->identifier().value_or("") : "";
  if (identifier.empty()) return place;
  // Every saved city of that name is looked at, so the last one on the globe wins. Looked up,
  // not read row by row: the list may hold thousands of cities, and a timeline is asked for
  // every widget after every refresh.
  std::optional<location::LocationCoordinate2D> found;
  const auto saved = shared::SavedCityLookup::find(identifier);
  for (std::size_t i = 0; saved && i < saved->size(); ++i) {
    const location::LocationCoordinate2D point{(*saved)[i].latitude, (*saved)[i].longitude};
    if (!location::isValid(point)) {
      Console::print("the saved place's coordinates are no place on the globe; not taken");
      continue;
    }
    found = point;
  }
  if (found) {
    place.location = identifier;
    place.latitude = found->latitude;
    place.longitude = found->longitude;
  }
  return place;
}

void Provider::getTimeline(const DynamicConfigurationIntent& configuration,
                           const widgets::TimelineProviderContext& context,
                           Completion<Timeline<SimpleEntry>> completion) {
  auto http = http_ ? http_ : sharedHttpClient();
  Refresh::Waiter waiter{std::move(completion), foundation::MainLoop::main().now(),
                         refreshPlace(configuration), context.superseded};
  Refresh::Key key{http.get(), waiter.place.latitude, waiter.place.longitude, waiter.place.unit};
  std::weak_ptr<Refresh>& underWay = refreshesUnderWay()[key];
  if (auto running = underWay.lock()) {
    running->waiters.push_back(std::move(waiter));
    return;
  }
  auto refresh = std::make_shared<Refresh>();
  underWay = refresh;
  refresh->session = makeSession(std::move(http), decrypt_);
  refresh->key = std::move(key);
  refresh->place = waiter.place;
  refresh->data = placeOnlyRecord(refresh->place);
  refresh->waiters.push_back(std::move(waiter));
  refresh->session->postTokenRequest(
      [refresh](Result<json::Value> answer) { handleTokenResponse(refresh, answer); });
}

void Provider::handleTokenResponse(const std::shared_ptr<Refresh>& refresh,
                                   const Result<json::Value>& answer) {
  refresh->session->takeToken(answer);
  // The weather is asked for whatever the token answer was ("Bearer " alone without one).
  refresh->ask(ServiceStep::weather, handleWeatherResponse);
}

void Provider::handleWeatherResponse(const std::shared_ptr<Refresh>& refresh,
                                     const Result<std::string>& answer) {
  const shared::ServiceSession& session = *refresh->session;
  if (refresh->superseded()) {
    Console::print("weather dropped: the timeline is no longer wanted");
    complete(refresh);
    return;
  }
  if (!session.accepted(ServiceStep::weather, answer)) {
    complete(refresh);
    return;
  }
  const std::string clear = session.decryptAnswer(*answer);
  if (clear.empty()) {
    complete(refresh);
    return;
  }
  // Zeros made up from a document without current weather would be shown as a real reading.
  auto weather = session.weather(clear, shared::unitSystemNamed(refresh->place.unit));
  if (!weather) {
    complete(refresh);
    return;
  }
  refresh->weather = std::make_shared<const shared::WeatherRecord>(std::move(weather->record));
  refresh->data = readWeatherDocument(*refresh->weather, refresh->place);
  refresh->ask(ServiceStep::airQuality, handleAirQualityResponse);
}

void Provider::handleAirQualityResponse(const std::shared_ptr<Refresh>& refresh,
                                        const Result<std::string>& answer) {
  if (refresh->superseded()) {
    complete(refresh);
    return;
  }
  if (!refresh->session->accepted(ServiceStep::airQuality, answer)) {
    refresh->ask(ServiceStep::airQualityFallback, handleAirQualityFallbackResponse);
    return;
  }
  // A text that does not decrypt or is no air-quality document leaves the index as it was.
  const std::string clear = refresh->session->decryptAnswer(*answer);
  if (clear.empty()) {
    complete(refresh);
    return;
  }
  if (auto first = refresh->session->airQuality(ServiceStep::airQuality, clear)) {
    Console::print("InitAirQuality1 success");
    // Made-up readings are never shown as real ones: the index stays empty, drawn as none.
    refresh->data.aqi = first->source == "mock" ? std::string() : shared::integerText(first->index);
  }
  complete(refresh);
}

void Provider::handleAirQualityFallbackResponse(const std::shared_ptr<Refresh>& refresh,
                                                const Result<std::string>& answer) {
  if (refresh->superseded()) {
    complete(refresh);
    return;
  }
  if (auto second = refresh->session->readAirQuality(ServiceStep::airQualityFallback, answer)) {
    Console::print("InitAirQuality2 success");
    refresh->data.aqi = shared::integerText(second->index);
  }
  complete(refresh);
}

}  // namespace corvane::widget

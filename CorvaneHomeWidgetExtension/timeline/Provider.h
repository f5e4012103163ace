#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"
#include "CorvaneHomeWidgetExtension/timeline/SimpleEntry.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherReading.h"
#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/TimelineProvider.h"

namespace corvane::widget {

// The timeline provider of every widget of the extension. Previews show the sample record and
// document. A timeline comes from a refresh of its own: the app's place and unit from the app
// group (or the configured saved place), then a token, the weather and the air quality from
// the service, one request after the other, each answer on the main queue. The refresh ends
// with exactly one timeline of one entry, dated when it began, asking to be refreshed 120
// minutes later, whatever failed on the way. Without weather (a failed or refused request, an
// answer that does not decrypt or holds no current weather, see shared::ServiceAnswer) the
// entry names the place and shows nothing else. A first air-quality answer from the "mock"
// source leaves the index empty. Once the host tells (through the timeline's context) that a
// newer timeline was asked for the same placed widget, an older refresh takes none of its
// answers: it ends at its next answer with the entry that names the place, which the host
// does not keep.
//
// Widgets that ask for the same coordinates and unit while a refresh for them is under way
// (a reload asks every placed widget at once) share that refresh's requests, answers and
// decryptions and its one weather document; each still gets its own entry under its own
// place name, dated when it asked, with its own next update.
//
// The token lives only in the refresh that asked for it. Console lines name what failed,
// never a URL, the secret or the token.
//
// Main thread. A refresh holds what it needs; the provider may go away while one runs.
class Provider final
    : public widgets::IntentTimelineProvider<SimpleEntry, DynamicConfigurationIntent> {
 public:
  static constexpr double kDataTimeoutSeconds = 5;
  static constexpr double kTimelineIntervalSeconds = 120 * 60;
  // The default of the extension's HTTP client, which the token request uses: a widget
  // extension gets a short time to run, so no request may wait the client's usual minute.
  static constexpr double kClientTimeoutSeconds = 15;
  // The largest answer the extension's client takes. The service's documents are about 60 KB;
  // one many times larger would cost the extension's memory and, decrypted on its main loop,
  // seconds for each widget, long enough for its host to give it up as hung.
  static constexpr std::size_t kMaximumAnswerBytes = 512 * 1024;
  // The limit the shared client is made with: kMaximumAnswerBytes, or a smaller number of bytes
  // from $CORVANE_WIDGET_ANSWER_LIMIT, for tests that send an answer past the limit without
  // making one that large. The variable never raises the limit; text that is not a whole
  // number of bytes between 1 and kMaximumAnswerBytes leaves it as it is.
  static std::size_t maximumAnswerBytes();

  // A provider over the process's shared client (see sharedHttpClient), taken when a refresh
  // starts.
  // Turns an answer into its clear text ("" when it does not decrypt).
  using Decrypt = std::function<std::string(std::string_view answer)>;

  Provider();
  // `decrypt` empty: the service settings' key.
  explicit Provider(std::shared_ptr<net::HttpClient> http, Decrypt decrypt = {});

  SimpleEntry placeholder(const widgets::TimelineProviderContext& context) override;
  void getSnapshot(const DynamicConfigurationIntent& configuration,
                   const widgets::TimelineProviderContext& context,
                   widgets::Completion<SimpleEntry> completion) override;
  void getTimeline(const DynamicConfigurationIntent& configuration,
                   const widgets::TimelineProviderContext& context,
                   widgets::Completion<widgets::Timeline<SimpleEntry>> completion) override;

  // The state of one refresh, carried from answer to answer.
  struct Refresh;
  static void handleTokenResponse(const std::shared_ptr<Refresh>& refresh,
                                  const foundation::Result<json::Value>& answer);
  static void handleWeatherResponse(const std::shared_ptr<Refresh>& refresh,
                                    const foundation::Result<std::string>& answer);
  static void handleAirQualityResponse(const std::shared_ptr<Refresh>& refresh,
                                       const foundation::Result<std::string>& answer);
  static void handleAirQualityFallbackResponse(const std::shared_ptr<Refresh>& refresh,
                                               const foundation::Result<std::string>& answer);

  // The place a refresh asks about: the app group's coordinates (both 0 for text that is no
  // plain number or a point beyond ±90 and ±180), location and unit ("metric" when none), or
  // the saved place named by the configuration when the app group's saved cities have one
  // (the last of that name whose point lies on the globe).
  static RefreshPlace refreshPlace(const DynamicConfigurationIntent& configuration);

  // The client providers use unless given one: made on first use over the network, with the
  // service settings' CA file and kClientTimeoutSeconds. Tests and benchmarks replace it. Main
  // thread.
  static std::shared_ptr<net::HttpClient> sharedHttpClient();
  static void setSharedHttpClient(std::shared_ptr<net::HttpClient> client);

 private:
  std::shared_ptr<net::HttpClient> http_;
  Decrypt decrypt_;
};

}  // namespace corvane::widget

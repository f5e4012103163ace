#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneShared/ServiceAnswer.h"
#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/net/HttpClient.h"

namespace corvane::shared {

// The requests of a refresh, so that each deliverable can name them in its own lines.
enum class ServiceStep { token, weather, airQuality, airQualityFallback };

// One deliverable's conversation with the weather service: the token exchange, requests that
// carry the bearer header, the decryption of answers with the settings' key (imported once and
// cached) and their parsing into a JSON object. Every deliverable runs its own sequence of
// steps on it, in its own order; what differs between them is given in Options, so that each
// keeps its time-outs, where its token is kept and the console lines it prints.
//
// A session prints only the failure lines and the decrypt lines, through the deliverable's
// printers; neither ever sees a URL (which carries the secret) nor the token. While the
// process's settings cannot reach a service, failures print nothing: the settings' one line
// says why they all fail. An answer the session refuses (too large to decrypt, or nothing of
// its kind to use, see ServiceAnswer) is printed as a failure of its step, with
// ErrorKind::Parse.
//
// Owned by whatever runs the refresh, through a shared_ptr; the token answer holds it weakly
// (an answer for a session that is gone is dropped). Main thread, except decrypt(), which is
// pure and safe from any thread.
class ServiceSession : public std::enable_shared_from_this<ServiceSession> {
 public:
  using TextAnswer = std::function<void(foundation::Result<std::string>)>;
  // Prints the deliverable's line (or lines) for a failed request.
  using FailurePrinter = std::function<void(ServiceStep step, const foundation::Error& error)>;
  // Prints the deliverable's line for an answer it decrypted (true: a clear text came out).
  using DecryptPrinter = std::function<void(ServiceStep step, bool decrypted)>;
  // Turns an answer into its clear text ("" when it cannot be decrypted) and hands it to
  // `then` on the main thread.
  using Decrypt =
      std::function<void(std::string answer, std::function<void(std::string clear)> then)>;

  struct Options {
    std::shared_ptr<net::HttpClient> http;
    // Per request, in seconds.
    double weatherTimeoutSeconds = 5;
    double airQualityTimeoutSeconds = 5;
    double airQualityFallbackTimeoutSeconds = 15;
    // The key of the standard defaults an obtained token is also written to; empty keeps it in
    // memory only.
    std::string tokenDefaultsKey;
    // The token requests carry until an exchange gives one (say, one kept from an earlier run).
    std::string token;
    // Turns an answer into its clear text, "" when it does not decrypt; empty: decrypt().
    std::function<std::string(std::string_view answer)> decrypt;
    FailurePrinter printFailure;  // empty: failures print nothing
    DecryptPrinter printDecrypt;  // empty: decryptions print nothing
  };

  static std::shared_ptr<ServiceSession> make(Options options);

  // A client for the service: the network transport, the settings' CA file, (when not 0) the
  // default time-out of requests that set none, and the largest answer it takes.
  static std::shared_ptr<net::HttpClient> makeHttpClient(
      double defaultTimeoutSeconds = 0, std::size_t maximumAnswerBytes = net::kMaximumAnswerBytes);

  // Posts the token request (no parameters, no header fields) and hands its JSON answer to
  // `answer`, which is expected to pass it to takeToken.
  void postTokenRequest(std::function<void(foundation::Result<json::Value>)> answer);
  // Handles a token answer: a usable "access_token" (text, or a number or bool as its text; not
  // empty) becomes the token and is stored under the defaults key; a failure prints its line
  // and keeps the token there was.
  void takeToken(const foundation::Result<json::Value>& answer);
  // Both: `ended` runs once the answer has been taken, whatever it held. Nothing runs for a
  // session that is gone by then.
  void requestToken(std::function<void()> ended);
  const std::string& token() const { return options_.token; }
  // The value of the "Authorization" field ("Bearer " alone without a token).
  std::string bearer() const { return "Bearer " + options_.token; }

  // A GET of `url` with the bearer header.
  net::HttpRequest authorised(std::string url, double timeoutSeconds) const;
  // The data request of `step` (not the token) for a point, with that step's time-out.
  void request(ServiceStep step, double latitude, double longitude, TextAnswer answer);
  // The URL of a data step for a point; it holds the secret.
  static std::string url(ServiceStep step, double latitude, double longitude);

  // False, after printing the failure line, for a failed request and for an answer too large
  // to be worth decrypting (ServiceAnswer::checkSize).
  bool accepted(ServiceStep step, const foundation::Result<std::string>& answer) const;
  // Prints the decrypt line of a clear text decrypted for `step`; returns whether there is
  // one.
  bool decrypted(ServiceStep step, std::string_view clear) const;
  // The weather a clear text holds for a refresh in `unit`, or nullopt after printing the
  // failure line that says why there is none (see ServiceAnswer).
  std::optional<ServiceAnswer::Weather> weather(std::string_view clear, UnitSystem unit) const;
  // The reading of the air-quality source of `step` (the first for airQuality, the second for
  // airQualityFallback) a clear text holds, or nullopt after printing the failure line.
  std::optional<AirQualityReading> airQuality(ServiceStep step, std::string_view clear) const;
  // The steps at once, for a deliverable that decrypts inside the call: what an answer holds,
  // or nullopt (a failed or refused request, an answer that does not decrypt, a text that
  // holds nothing to use).
  std::optional<ServiceAnswer::Weather> readWeather(const foundation::Result<std::string>& answer,
                                                    UnitSystem unit) const;
  std::optional<AirQualityReading> readAirQuality(
      ServiceStep step, const foundation::Result<std::string>& answer) const;

  // The clear text of an answer with the session's decryption; "" when it does not decrypt.
  std::string decryptAnswer(std::string_view answer) const;
  // The clear text of an answer with the settings' key; "" when it does not decrypt.
  static std::string decrypt(std::string_view answer);

  // Decrypts at once, inside the call.
  static Decrypt decryptNow();
  // Decrypts on a worker thread of its own, so the window keeps drawing meanwhile, and hands
  // each text to `then` on a later turn of the main loop, in the order of the calls. The main
  // loop counts each decryption as outside work until its text is queued, so a loop on a
  // virtual clock waits for it.
  static Decrypt decryptOnWorker();

 private:
  explicit ServiceSession(Options options) : options_(std::move(options)) {}
  double timeoutFor(ServiceStep step) const;
  void printFailure(ServiceStep step, const foundation::Error& error) const;

  Options options_;
};

// The lines the application prints: "<what> failure: <the client's message>" (the message names
// the failure, never the URL) and "<what> decrypt:true" or "<what> decrypt:false".
std::string failureLine(std::string_view what, const foundation::Error& error);
std::string decryptLine(std::string_view what, bool decrypted);

}  // namespace corvane::shared

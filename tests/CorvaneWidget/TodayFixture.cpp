/*
 * Builds what the Today widget tests share: an RSA key pair made once per process, encryption with
 * its public half in the form the service answers, and weather documents shaped like the
 * service's. TodayTest installs service settings holding the private half so the widget can
 * decrypt those answers. It then gives each test a screen wired to a fake HTTP transport and a
 * scripted random source. Answers go to requests by number, request 0 being the token. Each answer
 * runs the loop until idle, so the screen has handled it before the test checks.
 */
#include "tests/CorvaneWidget/TodayFixture.h"

#include "CorvaneShared/ServiceSettings.h"
#include "CorvaneWidget/ExtensionBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace corvane::today::test {
namespace {

const security::RsaKeyPairDer& testKeys() {
  // A function-local static makes the slow 1024-bit generation happen once, so every test encrypts
  // for and decrypts with the same pair.
  static const security::RsaKeyPairDer keys = security::generateRsaKeyPair(1024).value();
  return keys;
}

// feels_like reuses temp, and the offset shifts every value: 0 for metric and 100 for imperial, so
// a temp of 2.5 reads 2.5 or 102.5.
json::Value unitObject(const WeatherNumbers& n, double offset) {
  return json::Value::object({{"temp", n.temp + offset},
                              {"min_temp", n.minTemp + offset},
                              {"max_temp", n.maxTemp + offset},
                              {"feels_like", n.temp + offset},
                              {"wspd", n.wspd + offset},
                              {"precip_total", n.precip + offset}});
}

}  // namespace

std::string encrypted(std::string_view clear) {
  auto key = security::RsaPublicKey::fromDer(testKeys().publicKeyDer).value();
  // The text is encrypted in PKCS#1 blocks for the public key, and the cipher bytes are then
  // base64-encoded.
  return security::base64Encode(security::encryptPkcs1Blocks(key, clear).value());
}

std::string encryptedDocument(const json::Value& document) {
  return encrypted(document.renderCompact().value());
}

json::Value weatherDocument(const WeatherNumbers& n) {
  json::Value observation = json::Value::object({{"wx_phrase", n.phrase},
                                                 {"rh", n.rh},
                                                 {"wdir_cardinal", n.direction},
                                                 {"uv_index", 3},
                                                 {"pressure_tend", 1},
                                                 {"metric", unitObject(n, 0)},
                                                 {"imperial", unitObject(n, 100)}});
  // Each hourly item is an hour later than the last: fcst_valid is 1700000000 + 3600 × i, so item
  // 2 is 1700007200.
  json::Value hourly = json::Value::array();
  for (int i = 0; i < n.hourlyCount; ++i) {
    hourly.append(json::Value::object({{"pop", n.pop},
                                       {"fcst_valid", 1700000000 + i * 3600},
                                       {"fcst_valid_local", "2023-11-15T07:13:20+0900"},
                                       {"phrase_32char", "Cloudy"},
                                       {"metric", json::Value::object({{"temp", 20}})},
                                       {"imperial", json::Value::object({{"temp", 68}})}}));
  }
  static const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
  static const char* kPhrases[] = {"", "Sunny", "Rain", "Light Rain", "Snow", "Cloudy", "Fair"};
  json::Value daily = json::Value::array();
  for (int i = 0; i < n.dailyCount; ++i) {
    // Temperatures rise by one per day, so day 3 reads 13 to 23 in metric and 53 to 73 in
    // imperial.
    json::Value item = json::Value::object(
        {{"dow", kDays[i % 7]},
         {"fcst_valid_local", "2023-11-15T07:00:00+0900"},
         {"metric", json::Value::object({{"min_temp", 10 + i}, {"max_temp", 20 + i}})},
         {"imperial", json::Value::object({{"min_temp", 50 + i}, {"max_temp", 70 + i}})}});
    // Day 0 has no "day" object at all, and from day 7 onward the phrases cycle back to the empty
    // one.
    if (i > 0) item.set("day", json::Value::object({{"phrase_32char", kPhrases[i % 7]}}));
    daily.append(item);
  }
  return json::Value::object(
      {{"conditionsshort", json::Value::object({{"observation", observation}})},
       {"fcsthourly24short", json::Value::object({{"forecasts", hourly}})},
       {"fcstdaily10short", json::Value::object({{"forecasts", daily}})}});
}

// Settings go in before any screen is made. The private key is the base64 of the test pair's DER,
// so the widget can decrypt what encrypted() produces.
TodayTest::TodayTest() {
  shared::ServiceSettings settings;
  settings.baseURL = std::string(kBaseURL);
  settings.apiSecret = std::string(kSecret);
  settings.privateKey = security::base64Encode(testKeys().privateKeyDer);
  shared::ServiceSettings::setCurrent(settings);
  useExtensionBundle();
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  // The pixel font families are registered by name before the widget draws any text in them.
  for (const char* family : {"Minecraft", "PixelPlay", "Zpix"}) ui::Font::registerFamily(family);
}

// Undoes the constructor's localization and settings, so the next test starts from the defaults.
TodayTest::~TodayTest() {
  foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
  shared::ServiceSettings::resetCurrent();
}

void TodayTest::setAppGroup(std::string_view key, const json::Value& value) {
  // The app group suite is looked up through the current settings, so it is found only after the
  // constructor has installed them.
  auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
  ASSERT_TRUE(suite);
  suite->set(key, value);
  suite->synchronize();
}

void TodayTest::setAppPlace(std::string_view latitude, std::string_view longitude,
                            std::string_view location, std::string_view unit) {
  setAppGroup("latitude", latitude);
  setAppGroup("longitude", longitude);
  setAppGroup("location", location);
  setAppGroup("temperatureUint", unit);
}

void TodayTest::startCase() {
  // Running the loop first lets work left from the previous case finish on its old transport. Only
  // then are the transport replaced and the defaults emptied.
  env.runUntilIdle();
  network = std::make_shared<net::FakeHttpTransport>();
  auto defaults = foundation::UserDefaults::standard();
  for (const auto& key : defaults->dictionaryRepresentation().keys()) defaults->remove(key);
}

std::optional<std::string> TodayTest::stored(std::string_view key) {
  return foundation::UserDefaults::standard()->string(key);
}

std::shared_ptr<TodayViewController> TodayTest::makeScreen(bool withContext) {
  TodayViewController::Dependencies dependencies;
  dependencies.http = std::make_shared<net::HttpClient>(network);
  // Each draw takes the next scripted value. One draw too many fails the test and returns 0, so
  // the screen can still go on.
  dependencies.random = [this] {
    EXPECT_FALSE(draws.empty()) << "the random source was asked once too often";
    if (draws.empty()) return std::uint32_t{0};
    const std::uint32_t value = draws.front();
    draws.pop_front();
    return value;
  };
  auto screen = makeTodayScene(std::move(dependencies));
  // A test can pass false to get a screen with no extension context; otherwise the fixture keeps
  // the context so tests can change its display mode.
  if (withContext) {
    context = std::make_shared<ui::ExtensionContext>();
    screen->setExtensionContext(context);
  }
  return screen;
}

std::shared_ptr<TodayViewController> TodayTest::loadScreen(bool withContext) {
  auto screen = makeScreen(withContext);
  screen->loadViewIfNeeded();
  return screen;
}

void TodayTest::answerToken(std::string_view token) {
  // The token request is number 0, answered as JSON holding access_token.
  network->respond(0, 200, json::Value::object({{"access_token", token}}).renderCompact().value(),
                   "application/json");
  env.runUntilIdle();
}

void TodayTest::respond(std::size_t request, const std::string& body) {
  // Weather answers are sent as text/plain, the form an encrypted body from encrypted() takes.
  network->respond(request, 200, body, "text/plain");
  env.runUntilIdle();
}

void TodayTest::fail(std::size_t request) {
  // Fails the request with a timeout error, then runs the loop so the screen reacts before the
  // test checks.
  network->fail(request, foundation::Error{foundation::ErrorKind::Timeout, "timed out"});
  env.runUntilIdle();
}

std::string imageName(const std::weak_ptr<ui::ImageView>& outlet) {
  auto view = outlet.lock();
  return view && view->image() ? view->image()->name() : "<none>";
}

}  // namespace corvane::today::test

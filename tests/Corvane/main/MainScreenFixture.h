#pragma once

// A main screen built from its scene, over fakes: the HTTP transport, the location manager,
// the geocoder and the watch session; keys and settings of its own; a fixed language.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "CorvaneShared/ServiceSettings.h"
#include "ScreenDriving.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/Geocoder.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/ImpactFeedbackGenerator.h"
#include "platform/system/WatchSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app::test {

inline constexpr const char* kSecret =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// One key pair for the whole test program (generating one takes a while).
inline const security::RsaKeyPairDer& testKeys() {
  static const security::RsaKeyPairDer keys = security::generateRsaKeyPair(1024).value();
  return keys;
}

// The answer the service would send for `clear`.
inline std::string encrypted(std::string_view clear) {
  auto key = security::RsaPublicKey::fromDer(testKeys().publicKeyDer).value();
  return security::base64Encode(security::encryptPkcs1Blocks(key, clear).value());
}

class MainScreenFixture : public ::testing::Test {
 protected:
  MainScreenFixture() {
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = kSecret;
    settings.privateKey = security::base64Encode(testKeys().privateKeyDer);
    shared::ServiceSettings::setCurrent(settings);
    foundation::UserDefaults::resetSharedInstancesForTesting();
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    MainScreenEnvironment::reset();
    system::ImpactFeedbackGenerator::resetForTesting();
    system::DeviceModel::setCurrentForTesting(system::Model::iPhone14);
    ui::Storyboard::resetForTesting();
    ui::Application::shared().resetForTesting();
    location::Geocoder::setFactory([this] { return geocoder; });
    system::WatchSession::setDefaultSession(watch);
    // The first settings object after an install writes the language's defaults; do that now
    // and then pick Celsius.
    SettingUtility();
    auto defaults = foundation::UserDefaults::standard();
    defaults->set("temperature", "temperature_c");
    defaults->synchronize();
  }

  ~MainScreenFixture() override {
    // The header's timer holds the header until it is invalidated, as on screen; a test that
    // ends with the screen on lets it go here.
    if (screen) {
      if (auto header = screen->headerView.lock()) header->screenDidDisappear();
      screen.reset();
    }
    watch->waitUntilIdle();
    system::WatchSession::setDefaultSession(nullptr);
    location::Geocoder::setFactory({});
    system::DeviceModel::setCurrentForTesting(std::nullopt);
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
    shared::ServiceSettings::resetCurrent();
    MainScreenEnvironment::reset();
  }

  // Builds the screen (not loaded yet).
  void build(location::LocationAuthorizationStatus status =
                 location::LocationAuthorizationStatus::AuthorizedWhenInUse) {
    if (screen) {
      if (auto header = screen->headerView.lock()) header->screenDidDisappear();
    }
    locationManager = location::FakeLocationManager::create(status);
    MainUIViewController::Dependencies dependencies;
    dependencies.http = std::make_shared<net::HttpClient>(transport);
    dependencies.locationManager = locationManager;
    dependencies.airQualityDraw = [this] { return draw; };
    dependencies.decrypt = decrypt;
    screen = makeMainScene(std::move(dependencies));
  }
  void appear() { test::appear(*screen); }
  void disappear() { test::disappear(*screen); }

  // The index of the last request whose URL holds `path`; aborts the test when there is none.
  std::size_t lastRequest(std::string_view path) const {
    for (std::size_t i = transport->requestCount(); i-- > 0;) {
      if (transport->request(i).url.find(path) != std::string::npos) return i;
    }
    ADD_FAILURE() << "no request for " << path;
    return 0;
  }
  std::size_t countRequests(std::string_view path) const {
    std::size_t count = 0;
    for (const auto& request : transport->requests())
      count += request.url.find(path) != std::string::npos;
    return count;
  }
  void answerToken(std::string token = "tok") {
    transport->respond(lastRequest("gettoken.aspx"), 200, R"({"access_token":")" + token + R"("})");
    env.runUntilIdle();
  }
  void answerWeather(const json::Value& document) {
    transport->respond(lastRequest("getweather.aspx"), 200,
                       encrypted(document.renderCompact().value()));
    env.runUntilIdle();
  }
  void answerAirQuality(const json::Value& document) {
    transport->respond(lastRequest("getairquality.aspx"), 200,
                       encrypted(document.renderCompact().value()));
    env.runUntilIdle();
  }

  std::string text(const std::weak_ptr<ui::Label>& label) const { return labelText(label); }
  bool spinning() const { return screen->headerView.lock()->loading.lock()->isAnimating(); }
  std::optional<std::string> appGroup(std::string_view key) const {
    auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
    return suite ? suite->string(key) : std::nullopt;
  }

  testing::TestEnvironment env;
  std::shared_ptr<net::FakeHttpTransport> transport = std::make_shared<net::FakeHttpTransport>();
  std::shared_ptr<location::FakeGeocoder> geocoder = std::make_shared<location::FakeGeocoder>();
  std::shared_ptr<system::FakeWatchSession> watch = system::FakeWatchSession::create();
  std::shared_ptr<location::FakeLocationManager> locationManager;
  std::shared_ptr<MainUIViewController> screen;
  foundation::ConsoleCapture console;
  int draw = 3;
  WeatherRefresh::Decrypt decrypt;  // empty: on a worker thread
};

}  // namespace corvane::app::test

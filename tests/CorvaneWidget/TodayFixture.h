#pragma once

// What every test of the Today widget stands on: a device directory and virtual clock of its
// own, service settings with a key pair made for the tests, the widget's own bundle, the pixel
// font families, a scripted network and random source, and the console captured.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "CorvaneWidget/TodayScene.h"
#include "platform/foundation/Console.h"
#include "platform/json/Value.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::today::test {

inline constexpr std::string_view kSecret =
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqr";
inline constexpr std::string_view kBaseURL = "https://service.test";

// Base64 of `clear` encrypted for the test key, as the service answers.
std::string encrypted(std::string_view clear);
std::string encryptedDocument(const json::Value& document);

// A weather document as the service sends it, with the numbers given in both units' objects
// (imperial = metric + 100, so a test sees which one was read).
struct WeatherNumbers {
  double temp = 2.5;
  double minTemp = 24;
  double maxTemp = 31;
  double wspd = 21;
  double precip = 0;
  double rh = 73;
  int pop = 20;
  std::string phrase = "Partly Cloudy";
  std::string direction = "NNE";
  int hourlyCount = 24;
  int dailyCount = 7;
};
json::Value weatherDocument(const WeatherNumbers& numbers = {});

// The name of the image an outlet shows; "<none>" without a view or an image.
std::string imageName(const std::weak_ptr<ui::ImageView>& outlet);

class TodayTest : public ::testing::Test {
 protected:
  TodayTest();
  ~TodayTest() override;

  static void setAppGroup(std::string_view key, const json::Value& value);
  static void setAppPlace(std::string_view latitude, std::string_view longitude,
                          std::string_view location, std::string_view unit = "metric");
  // One case of a table: a new network, and the widget's defaults emptied.
  void startCase();
  // A value in the widget's own standard defaults.
  static std::optional<std::string> stored(std::string_view key);

  // The screen from its scene, with an extension context unless `withContext` is false.
  std::shared_ptr<TodayViewController> makeScreen(bool withContext = true);
  // makeScreen, then the view loads (viewDidLoad).
  std::shared_ptr<TodayViewController> loadScreen(bool withContext = true);
  // Answers the token request (number 0) with `token` and runs the loop.
  void answerToken(std::string_view token = "tok");
  void respond(std::size_t request, const std::string& body);
  void fail(std::size_t request);

  testing::TestEnvironment env;
  foundation::ConsoleCapture console;
  std::shared_ptr<net::FakeHttpTransport> network = std::make_shared<net::FakeHttpTransport>();
  std::deque<std::uint32_t> draws;  // the random source's next values
  std::shared_ptr<ui::ExtensionContext> context;
};

}  // namespace corvane::today::test

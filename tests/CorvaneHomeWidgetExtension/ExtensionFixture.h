#pragma once

// What every test of the widget extension stands on: a device directory and virtual clock of
// its own, service settings with a key pair made for the tests, the extension's own bundle,
// and the console captured.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/foundation/Console.h"
#include "platform/json/Value.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/widgets/Environment.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widget::test {

inline constexpr std::string_view kSecret =
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqr";
inline constexpr std::string_view kBaseURL = "https://service.test";

// One key pair for the whole test program; the settings carry its private half.
const security::RsaKeyPairDer& testKeys();
// Base64 of `clear` in 117-byte pieces encrypted for the test key, as the service answers.
std::string encrypted(std::string_view clear);
std::string encryptedDocument(const json::Value& document);
// A weather document with every member the widgets read (one hour, one day): metric
// temperature `temp`, feeling 25, 24 to 31, 73 % humid, NNE wind of 21, rain 2 % + 0.0, UV 3;
// imperial 75 (77, 75 to 88).
json::Value weatherDocument(double temp = 24, const char* phrase = "Fair");
// A first-source air-quality document: index, source and one pollutant amount (12).
json::Value firstAirQualityDocument(long long index, const char* source = "service");

// A home-screen family's environment: the OS version and whether the container background is
// shown.
widgets::Environment environment(widgets::WidgetFamily family, widgets::OSVersion os = {17, 0, 0},
                                 bool shown = true);

class ExtensionTest : public ::testing::Test {
 protected:
  ExtensionTest();
  ~ExtensionTest() override;

  // Stores a value in the app group (and saves it) as the app does.
  static void setAppGroup(std::string_view key, const json::Value& value);
  // The app's last place and unit, as its refresh leaves them.
  static void setAppPlace(std::string_view latitude, std::string_view longitude,
                          std::string_view location, std::string_view unit);

  testing::TestEnvironment env;
  foundation::ConsoleCapture console;
};

}  // namespace corvane::widget::test

/*
 * Helpers shared across the app. Most forward to shared text, date, number, language and
 * decryption helpers or to the device-model table. The rest keep app-specific rules: the Turkish
 * language code, spotting the first run after an install or update by comparing the bundle version
 * with one stored in user defaults, and printing device-token details to the console.
 */
#include "Corvane/foundation/PublicFunction.h"

#include <string>

#include "Corvane/foundation/GlobalConfig.h"
#include "CorvaneShared/ChineseText.h"
#include "CorvaneShared/ISODate.h"
#include "CorvaneShared/LanguageCode.h"
#include "CorvaneShared/NumberText.h"
#include "CorvaneShared/ResponseDecryption.h"
#include "CorvaneShared/ServiceSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceModel.h"

namespace corvane::app {
namespace {

// The user-defaults key holding the bundle version seen at the last call to isNewAppVersion.
constexpr std::string_view kAppVersionKey = "appVersion";

}  // namespace

std::string PublicFunction::decryptResponse(std::string_view text) {
  return shared::ServiceSession::decrypt(text);
}

// Takes the Base64 private key from the caller rather than going through ServiceSession.
std::string PublicFunction::decryptResponse(std::string_view text,
                                            std::string_view privateKeyBase64) {
  return shared::decryptResponse(text, privateKeyBase64);
}

std::string PublicFunction::currentLanguageCode() {
  // Passes the preferred localisation through languageCode, so the Turkish case applies here too.
  return languageCode(shared::preferredLocalization());
}

std::string PublicFunction::languageCode(std::string_view localization) {
  // The application also knows Turkish; the extensions' table does not.
  if (localization == "tr" || localization == "tur") return "tr";
  return std::string(shared::languageCodeFor(localization));
}

bool PublicFunction::containsChinese(std::string_view text) {
  return shared::containsChinese(text);
}

std::optional<double> PublicFunction::parseISODate(std::string_view text) {
  return shared::parseISODate(text);
}

std::string PublicFunction::formatNumber(int decimals, double value) {
  return shared::formatNumber(decimals, value);
}

bool PublicFunction::isNotchedPhone() {
  return system::DeviceModel::isNotchedPhone(system::DeviceModel::current());
}

bool PublicFunction::isClassicPhone() {
  return system::DeviceModel::isClassicPhone(system::DeviceModel::current());
}

bool PublicFunction::isNewAppVersion() {
  // A bundle without a short version counts as version "": the check still settles after
  // one call instead of answering true forever.
  const std::string bundleVersion =
      foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or("");
  const auto defaults = foundation::UserDefaults::standard();
  const auto stored = defaults->string(kAppVersionKey);
  // The first call ever stores the version and answers true, and later calls with the same version
  // answer false. The first call after a version change answers true once and overwrites the
  // stored value.
  if (stored && *stored == bundleVersion) return false;
  defaults->set(kAppVersionKey, bundleVersion);
  return true;
}

std::string PublicFunction::userDefaultsString(std::string_view key) {
  return foundation::UserDefaults::standard()->string(key).value_or("");
}

void PublicFunction::logDeviceToken(std::string_view token) {
  const DeviceInfo device = GlobalConfig::deviceInfo();
  const int offsetSeconds =
      foundation::TimeZoneInfo::secondsFromGMT(foundation::MainLoop::main().now());
  // Prints six lines in a fixed order: device name, token, zone identifier, offset in seconds,
  // offset in whole hours, and the comma-joined device details.
  foundation::Console::print(device.name);
  foundation::Console::print(token);
  foundation::Console::print(foundation::TimeZoneInfo::currentIdentifier());
  foundation::Console::print(std::to_string(offsetSeconds));
  // Integer division truncates toward zero: 19800 s prints 5 and -12600 s prints -3, so half-hour
  // zones lose their fraction.
  foundation::Console::print(std::to_string(offsetSeconds / 3600));
  foundation::Console::print(device.model + "," + device.systemName + "," + device.systemVersion +
                             "," + device.modelDescription);
}

}  // namespace corvane::app

/*
 * Builds each cellular snapshot either from a test override or from System/telephony.json. One
 * process-wide override, guarded by one mutex, is set and cleared by the static test calls and
 * takes the place of the file while set. Without it, the constructor reads the file through
 * readSystemFile and keeps only its string members, leaving every other value absent.
 */
#include "platform/system/TelephonyNetworkInfo.h"

#include <mutex>
#include <utility>

#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/SystemFiles.h"

namespace corvane::system {

namespace {
struct Override {
  std::optional<Carrier> provider;
  std::optional<std::string> radio;
};
std::mutex gTelephonyMutex;
std::optional<Override>& testOverride() {
  static std::optional<Override> value;
  return value;
}

// A member whose value is not a string (a number, for instance) gives nullopt, so {"carrierName":
// 5} reads as no name.
std::optional<std::string> stringField(const json::Value& object, const char* key) {
  if (!object[key].isString()) return std::nullopt;
  return object[key].asText();
}
}  // namespace

TelephonyNetworkInfo::TelephonyNetworkInfo() {
  {
    std::lock_guard lock(gTelephonyMutex);
    if (testOverride()) {
      provider_ = testOverride()->provider;
      radio_ = testOverride()->radio;
      return;
    }
  }
  // The lock is released before the file is read. A missing or refused file leaves both values
  // absent.
  auto file = readSystemFile("telephony.json");
  if (!file) return;
  auto name = stringField(*file, "carrierName");
  // A provider exists only when the name is a string, so a Carrier made here always carries a
  // name.
  if (name) provider_ = Carrier{std::move(name)};
  radio_ = stringField(*file, "radioAccessTechnology");
}

void TelephonyNetworkInfo::setForTesting(std::optional<Carrier> provider,
                                         std::optional<std::string> radio) {
  std::lock_guard lock(gTelephonyMutex);
  testOverride() = Override{std::move(provider), std::move(radio)};
}

void TelephonyNetworkInfo::resetForTesting() {
  std::lock_guard lock(gTelephonyMutex);
  testOverride().reset();
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kTelephonyNetworkInfoResetRegistered =
    foundation::SingletonRegistry::add("TelephonyNetworkInfo",
                                       [] { TelephonyNetworkInfo::resetForTesting(); });
}  // namespace

}  // namespace corvane::system

/*
 * Decides which model the process poses as, and maps models to display names and families. current
 * and isSimulator both go through currentIdentity. That function returns the test override when
 * one is set; otherwise it re-derives the identity from the environment and device.json on every
 * call, with nothing cached. Name lookups scan kNames linearly in both directions, after trimming
 * and without regard to ASCII case. The notched and classic families are fixed arrays, exposed as
 * spans and searched linearly, while isPad uses a switch. A reset registered with
 * SingletonRegistry clears the override.
 */
#include "platform/system/DeviceModel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/SystemFiles.h"

namespace corvane::system {

namespace {

struct Entry {
  Model model;
  std::string_view name;
};

// name() returns the first row whose model matches, and fromName the first row whose text matches.
// A model without a row prints as "Unknown" and cannot be parsed from text.
constexpr std::array kNames{
    Entry{Model::Unknown, "Unknown"},
    Entry{Model::Simulator, "Simulator"},
    Entry{Model::iPhone5, "iPhone 5"},
    Entry{Model::iPhone5c, "iPhone 5c"},
    Entry{Model::iPhone5s, "iPhone 5s"},
    Entry{Model::iPhone6, "iPhone 6"},
    Entry{Model::iPhone6Plus, "iPhone 6 Plus"},
    Entry{Model::iPhone6s, "iPhone 6s"},
    Entry{Model::iPhone6sPlus, "iPhone 6s Plus"},
    Entry{Model::iPhoneSE, "iPhone SE"},
    Entry{Model::iPhone7, "iPhone 7"},
    Entry{Model::iPhone7Plus, "iPhone 7 Plus"},
    Entry{Model::iPhone8, "iPhone 8"},
    Entry{Model::iPhone8Plus, "iPhone 8 Plus"},
    Entry{Model::iPhoneX, "iPhone X"},
    Entry{Model::iPhoneXS, "iPhone XS"},
    Entry{Model::iPhoneXSMax, "iPhone XS Max"},
    Entry{Model::iPhoneXR, "iPhone XR"},
    Entry{Model::iPhone11, "iPhone 11"},
    Entry{Model::iPhone11Pro, "iPhone 11 Pro"},
    Entry{Model::iPhone11ProMax, "iPhone 11 Pro Max"},
    Entry{Model::iPhoneSE2, "iPhone SE 2nd gen"},
    Entry{Model::iPhone12mini, "iPhone 12 mini"},
    Entry{Model::iPhone12, "iPhone 12"},
    Entry{Model::iPhone12Pro, "iPhone 12 Pro"},
    Entry{Model::iPhone12ProMax, "iPhone 12 Pro Max"},
    Entry{Model::iPhone13mini, "iPhone 13 mini"},
    Entry{Model::iPhone13, "iPhone 13"},
    Entry{Model::iPhone13Pro, "iPhone 13 Pro"},
    Entry{Model::iPhone13ProMax, "iPhone 13 Pro Max"},
    Entry{Model::iPhoneSE3, "iPhone SE 3rd gen"},
    Entry{Model::iPhone14, "iPhone 14"},
    Entry{Model::iPhone14Plus, "iPhone 14 Plus"},
    Entry{Model::iPhone14Pro, "iPhone 14 Pro"},
    Entry{Model::iPhone14ProMax, "iPhone 14 Pro Max"},
    Entry{Model::iPhone15, "iPhone 15"},
    Entry{Model::iPhone15Plus, "iPhone 15 Plus"},
    Entry{Model::iPhone15Pro, "iPhone 15 Pro"},
    Entry{Model::iPhone15ProMax, "iPhone 15 Pro Max"},
    Entry{Model::iPad10, "iPad 10th gen"},
    Entry{Model::iPadAir5, "iPad Air 5th gen"},
    Entry{Model::iPadMini6, "iPad mini 6th gen"},
    Entry{Model::iPadPro11, "iPad Pro 11-inch"},
    Entry{Model::iPadPro12_9, "iPad Pro 12.9-inch"},
    Entry{Model::iPadPro12_9_2nd, "iPad Pro 12.9-inch 2nd gen"},
    Entry{Model::iPadPro12_9_3rd, "iPad Pro 12.9-inch 3rd gen"},
    Entry{Model::iPadPro12_9_4th, "iPad Pro 12.9-inch 4th gen"},
    Entry{Model::iPadPro12_9_5th, "iPad Pro 12.9-inch 5th gen"},
    Entry{Model::iPadPro12_9_6th, "iPad Pro 12.9-inch 6th gen"},
};

// Membership comes from this listing alone, not from any ordering of the enum.
constexpr std::array kNotched{
    Model::iPhoneX,        Model::iPhoneXR,       Model::iPhoneXS, Model::iPhoneXSMax,
    Model::iPhone11Pro,    Model::iPhone11ProMax, Model::iPhone12, Model::iPhone12Pro,
    Model::iPhone12ProMax, Model::iPhone12mini,   Model::iPhone13, Model::iPhone13mini,
    Model::iPhone13Pro,    Model::iPhone13ProMax,
};

constexpr std::array kClassic{
    Model::iPhone6,     Model::iPhone6s, Model::iPhone6Plus, Model::iPhone7,
    Model::iPhone7Plus, Model::iPhone8,  Model::iPhone8Plus,
};

// Lengths are compared first, so std::equal never reads past b. The unsigned char casts keep
// tolower away from negative values. Only single bytes are folded.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips leading and trailing whitespace. Text made only of whitespace becomes empty.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

struct Identity {
  Model model;
  bool simulator;
};

// The prefix counts only when something follows it: "Simulator X" sets simulator and looks up "X".
// A bare " Simulator " trims to a string no longer than the prefix, so it reaches fromName as
// Model::Simulator. An unknown name gives Unknown with the caller's simulator flag.
Identity identityFromName(std::string_view text, bool simulator) {
  text = trimmed(text);
  constexpr std::string_view kPrefix = "Simulator ";
  if (text.size() > kPrefix.size() && equalsIgnoringCase(text.substr(0, kPrefix.size()), kPrefix)) {
    text.remove_prefix(kPrefix.size());
    simulator = true;
  }
  auto model = DeviceModel::fromName(text).value_or(Model::Unknown);
  // A bare "Simulator" simulates the default phone.
  if (model == Model::Simulator) return {DeviceModel::kDefault, true};
  // Any other parsed model, or Unknown, keeps the flag from the prefix or from the caller.
  return {model, simulator};
}

Identity configuredIdentity() {
  auto file = readSystemFile("device.json");
  bool simulator = false;
  if (file) simulator = (*file)["simulator"].asBool();
  if (const char* env = std::getenv("CORVANE_DEVICE_MODEL"); env && *env) {
    return identityFromName(env, simulator);
  }
  if (file && (*file)["model"].isString()) {
    return identityFromName((*file)["model"].asText(), simulator);
  }
  return {DeviceModel::kDefault, simulator};
}

// Guards only the test override; configuredIdentity runs without it.
std::mutex gDeviceModelMutex;
std::optional<Identity>& testIdentity() {
  static std::optional<Identity> value;
  return value;
}

// The lock is released before configuredIdentity, so file reading never runs under the mutex.
Identity currentIdentity() {
  {
    std::lock_guard lock(gDeviceModelMutex);
    if (testIdentity()) return *testIdentity();
  }
  return configuredIdentity();
}

}  // namespace

Model DeviceModel::current() {
  return currentIdentity().model;
}

bool DeviceModel::isSimulator() {
  return currentIdentity().simulator;
}

// Any model without a row gives "Unknown".
std::string_view DeviceModel::name(Model model) {
  for (const auto& entry : kNames) {
    if (entry.model == model) return entry.name;
  }
  return "Unknown";
}

// Input is trimmed before comparison, so "  SIMULATOR " gives Model::Simulator. Text matching no
// row gives nullopt.
std::optional<Model> DeviceModel::fromName(std::string_view text) {
  text = trimmed(text);
  for (const auto& entry : kNames) {
    if (equalsIgnoringCase(entry.name, text)) return entry.model;
  }
  return std::nullopt;
}

// A new pad enumerator must be added to this switch as well as to kNames, or it counts as a phone.
bool DeviceModel::isPad(Model model) {
  switch (model) {
    case Model::iPad10:
    case Model::iPadAir5:
    case Model::iPadMini6:
    case Model::iPadPro11:
    case Model::iPadPro12_9:
    case Model::iPadPro12_9_2nd:
    case Model::iPadPro12_9_3rd:
    case Model::iPadPro12_9_4th:
    case Model::iPadPro12_9_5th:
    case Model::iPadPro12_9_6th:
      return true;
    default:
      return false;
  }
}

// The spans point into static constexpr arrays, so they stay valid for the life of the process.
std::span<const Model> DeviceModel::notchedPhones() {
  return kNotched;
}
std::span<const Model> DeviceModel::classicPhones() {
  return kClassic;
}

bool DeviceModel::isNotchedPhone(Model model) {
  return std::find(kNotched.begin(), kNotched.end(), model) != kNotched.end();
}

bool DeviceModel::isClassicPhone(Model model) {
  return std::find(kClassic.begin(), kClassic.end(), model) != kClassic.end();
}

// With nullopt the simulator argument is ignored and the configured identity returns.
void DeviceModel::setCurrentForTesting(std::optional<Model> model, bool simulator) {
  std::lock_guard lock(gDeviceModelMutex);
  if (model) {
    testIdentity() = Identity{*model, simulator};
  } else {
    testIdentity().reset();
  }
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kDeviceModelResetRegistered = foundation::SingletonRegistry::add(
    "DeviceModel", [] { DeviceModel::setCurrentForTesting(std::nullopt); });
}  // namespace

}  // namespace corvane::system

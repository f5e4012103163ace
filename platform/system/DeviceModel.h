#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::system {

// The phone and pad models the app knows how to lay out for.
enum class Model {
  Unknown,
  Simulator,
  iPhone5,
  iPhone5c,
  iPhone5s,
  iPhone6,
  iPhone6Plus,
  iPhone6s,
  iPhone6sPlus,
  iPhoneSE,
  iPhone7,
  iPhone7Plus,
  iPhone8,
  iPhone8Plus,
  iPhoneX,
  iPhoneXS,
  iPhoneXSMax,
  iPhoneXR,
  iPhone11,
  iPhone11Pro,
  iPhone11ProMax,
  iPhoneSE2,
  iPhone12mini,
  iPhone12,
  iPhone12Pro,
  iPhone12ProMax,
  iPhone13mini,
  iPhone13,
  iPhone13Pro,
  iPhone13ProMax,
  iPhoneSE3,
  iPhone14,
  iPhone14Plus,
  iPhone14Pro,
  iPhone14ProMax,
  iPhone15,
  iPhone15Plus,
  iPhone15Pro,
  iPhone15ProMax,
  iPad10,
  iPadAir5,
  iPadMini6,
  iPadPro11,
  iPadPro12_9,  // the first generation
  iPadPro12_9_2nd,
  iPadPro12_9_3rd,
  iPadPro12_9_4th,
  iPadPro12_9_5th,
  iPadPro12_9_6th,
};

// Identifies the model this process runs as. A desktop is no phone, so the model is chosen:
// $CORVANE_DEVICE_MODEL, else "model" in System/device.json, else the default (an iPhone 14,
// so the app lays out at the 390 x 844-point phone size). Values are model names such as
// "iPhone 13 Pro" (compared without regard to case); an unknown name gives Model::Unknown.
// With "simulator": true in the file (or a "Simulator " prefix on the name) the process is a
// simulator, and current() reports the model it simulates. Thread-safe.
class DeviceModel {
 public:
  static constexpr Model kDefault = Model::iPhone14;

  // The current model; a simulator reports the simulated one.
  static Model current();
  static bool isSimulator();

  // "iPhone 13 Pro", "iPad Pro 12.9-inch" (the first generation), "iPad Pro 12.9-inch 3rd gen",
  // "Simulator", "Unknown".
  static std::string_view name(Model model);
  static std::optional<Model> fromName(std::string_view name);

  static bool isPad(Model model);
  // The phones with a notch whose status area the header lays out for.
  static std::span<const Model> notchedPhones();
  // The 4.7- and 5.5-inch phones with a home button.
  static std::span<const Model> classicPhones();
  static bool isNotchedPhone(Model model);
  static bool isClassicPhone(Model model);

  // Tests: the current model (and whether it is simulated) until cleared with nullopt.
  static void setCurrentForTesting(std::optional<Model> model, bool simulator = false);
};

}  // namespace corvane::system

/*
 * Exercises the process-wide Device, the DeviceModel table and TelephonyNetworkInfo against files
 * placed in the test environment. The battery is read from a power-supply folder the test points
 * Device at. The model comes from device.json in the system directory or from the
 * CORVANE_DEVICE_MODEL variable, and telephony comes from telephony.json or a test override.
 */
#include "platform/system/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/TelephonyNetworkInfo.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

namespace fs = std::filesystem;
using foundation::DeviceDirectory;

class DeviceTest : public ::testing::Test {
 protected:
  // The model variable is read by later calls, so it must not outlive the test that set it.
  void TearDown() override { ::unsetenv("CORVANE_DEVICE_MODEL"); }
  void writeSystemFile(const char* name, const char* text) {
    ASSERT_TRUE(DeviceDirectory::writeFileAtomically(DeviceDirectory::systemDir() / name, text));
  }
  testing::TestEnvironment env_;
};

// Each case gets its own folder named after its status, so files from an earlier case cannot be
// read by a later one; "AC" exists in every case and is the only supply in the last.
TEST_F(DeviceTest, readsTheBatteryFromThePowerSupplyFolderOnlyWhileMonitoring) {
  struct Case {
    const char* status;
    const char* capacity;
    BatteryState state;
    float level;
  };
  // "Discharging" and "Not charging" both map to Unplugged, a capacity of "75" becomes 0.75, and
  // an unreadable capacity gives -1.
  const Case cases[] = {
      {"Charging", "75", BatteryState::Charging, 0.75f},
      {"Discharging", "100", BatteryState::Unplugged, 1.0f},
      {"Not charging", "40", BatteryState::Unplugged, 0.40f},
      {"Full", "100", BatteryState::Full, 1.0f},
      {"Unknown", "abc", BatteryState::Unknown, -1.0f},
      {nullptr, nullptr, BatteryState::Unknown, -1.0f},  // no battery at all (a desktop)
  };
  auto& device = Device::current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status ? c.status : "no battery");
    fs::path dir = env_.deviceDir() / "power" / (c.status ? c.status : "none");
    fs::create_directories(dir / "AC");
    if (c.status) {
      fs::create_directories(dir / "BAT0");
      std::ofstream(dir / "BAT0" / "status") << c.status << "\n";
      std::ofstream(dir / "BAT0" / "capacity") << c.capacity << "\n";
    }
    device.setPowerSupplyDirectoryForTesting(dir);
    // With monitoring off, the state must be Unknown and the level -1 even though the battery
    // files exist.
    device.setBatteryMonitoringEnabled(false);
    EXPECT_EQ(device.batteryState(), BatteryState::Unknown);
    EXPECT_FLOAT_EQ(device.batteryLevel(), -1.0f);
    device.setBatteryMonitoringEnabled(true);
    EXPECT_EQ(device.batteryState(), c.state);
    EXPECT_FLOAT_EQ(device.batteryLevel(), c.level);
  }
}

TEST_F(DeviceTest, notchedAndClassicListsFollowTheModelTable) {
  EXPECT_EQ(DeviceModel::notchedPhones().size(), 14u);
  EXPECT_EQ(DeviceModel::classicPhones().size(), 7u);
  struct Case {
    Model model;
    bool notched;
    bool classic;
    bool pad;
  };
  // iPhone11, iPhone14 and iPhoneSE2 are neither notched nor classic, so the two lists do not
  // cover every phone.
  const Case cases[] = {
      {Model::iPhoneX, true, false, false},         {Model::iPhone13ProMax, true, false, false},
      {Model::iPhone11, false, false, false},       {Model::iPhone14, false, false, false},
      {Model::iPhoneSE2, false, false, false},      {Model::iPhone6, false, true, false},
      {Model::iPhone8Plus, false, true, false},     {Model::iPhone6sPlus, false, false, false},
      {Model::iPadPro12_9, false, false, true},     {Model::Unknown, false, false, false},
      {Model::iPadPro12_9_6th, false, false, true}, {Model::iPhone5c, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DeviceModel::name(c.model));
    EXPECT_EQ(DeviceModel::isNotchedPhone(c.model), c.notched);
    EXPECT_EQ(DeviceModel::isClassicPhone(c.model), c.classic);
    EXPECT_EQ(DeviceModel::isPad(c.model), c.pad);
    // name() and fromName() must round-trip for each listed model, Unknown included.
    EXPECT_EQ(DeviceModel::fromName(DeviceModel::name(c.model)), c.model);
  }
}

TEST_F(DeviceTest, theModelIsConfiguredByFileOrEnvironmentAndASimulatorReportsItsPhone) {
  // With neither file nor variable, the default model applies and model() reports the family
  // "iPhone".
  EXPECT_EQ(DeviceModel::current(), DeviceModel::kDefault);
  EXPECT_EQ(Device::current().model(), "iPhone");

  writeSystemFile("device.json",
                  R"({"model": "iPhone 12 mini", "simulator": true, "name": "Test Phone"})");
  EXPECT_EQ(DeviceModel::current(), Model::iPhone12mini);
  EXPECT_TRUE(DeviceModel::isSimulator());
  EXPECT_EQ(Device::current().name(), "Test Phone");

  ::setenv("CORVANE_DEVICE_MODEL", "ipad pro 12.9-inch", 1);
  // The variable takes precedence over the model written in device.json.
  EXPECT_EQ(DeviceModel::current(), Model::iPadPro12_9);
  EXPECT_EQ(Device::current().model(), "iPad");

  ::setenv("CORVANE_DEVICE_MODEL", "Simulator iPhone 13", 1);
  // The file no longer marks a simulator, yet the "Simulator " prefix in the variable still does.
  writeSystemFile("device.json", "{}");
  EXPECT_EQ(DeviceModel::current(), Model::iPhone13);
  EXPECT_TRUE(DeviceModel::isSimulator());

  ::setenv("CORVANE_DEVICE_MODEL", "Nokia 3310", 1);
  // An unrecognised name gives Unknown rather than a failure.
  EXPECT_EQ(DeviceModel::current(), Model::Unknown);
}

TEST_F(DeviceTest, telephonyIsAbsentOnADesktopUnlessConfigured) {
  TelephonyNetworkInfo none;
  EXPECT_FALSE(none.subscriberCellularProvider());
  EXPECT_FALSE(none.currentRadioAccessTechnology());

  writeSystemFile("telephony.json",
                  R"({"carrierName": "中国移动", "radioAccessTechnology": "LTE"})");
  TelephonyNetworkInfo configured;
  ASSERT_TRUE(configured.subscriberCellularProvider());
  EXPECT_EQ(configured.subscriberCellularProvider()->carrierName, "中国移动");
  EXPECT_EQ(configured.currentRadioAccessTechnology(), "LTE");

  // The override replaces what the file says; a Carrier without a name still counts as a provider.
  TelephonyNetworkInfo::setForTesting(Carrier{std::nullopt}, "LTE");
  TelephonyNetworkInfo overridden;
  ASSERT_TRUE(overridden.subscriberCellularProvider());
  EXPECT_FALSE(overridden.subscriberCellularProvider()->carrierName);
}

}  // namespace
}  // namespace corvane::system

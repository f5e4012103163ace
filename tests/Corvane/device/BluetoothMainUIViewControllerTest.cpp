#include "Corvane/device/BluetoothMainUIViewController.h"

#include "platform/ui/Storyboard.h"
#include "tests/Corvane/device/StationScreenFixture.h"

namespace corvane::app::test {
namespace {

TEST_F(StationScreenTest, theEntryScreenOpensTheDeviceScreenAndGoesBack) {
  ui::Storyboard::resetForTesting();
  registerBluetoothScenes();
  ui::Font::registerFamily("Minecraft");
  auto entry = ui::Storyboard::main().instantiate<BluetoothMainUIViewController>(
      "BluetoothMainUIViewController");
  ASSERT_TRUE(entry);
  appear(*entry);
  EXPECT_EQ(entry->labelCorvaneStation1.lock()->font().familyName(), "Minecraft");
  auto header = entry->headerView.lock();
  EXPECT_TRUE(header->automaticScheduleTimer1 && header->automaticScheduleTimer1->isValid());

  entry->actionShowBluetooth1();
  env.runUntilIdle();
  auto device =
      std::dynamic_pointer_cast<BluetoothUIViewController>(entry->presentedViewController());
  ASSERT_TRUE(device);
  EXPECT_EQ(device->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
  EXPECT_FALSE(header->automaticScheduleTimer1) << "the entry screen's timer stops under it";
  EXPECT_TRUE(fake->isStarted()) << "the device screen made its central";

  device->actionBack();
  env.runUntilIdle();
  EXPECT_FALSE(entry->presentedViewController());
  device.reset();
  EXPECT_FALSE(fake->isScanning() && fake->stopScanCount() == 0);
  disappear(*entry);
  ui::Storyboard::resetForTesting();
}

}  // namespace
}  // namespace corvane::app::test

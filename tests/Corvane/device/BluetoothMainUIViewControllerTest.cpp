/*
 * Tests the entry screen of the station section and the layout of both station scenes. The first
 * test builds the entry screen from the main storyboard, opens the device screen full screen,
 * checks that the entry header's timer stops while covered, then goes back and checks that the
 * central is not left scanning. The second test builds both scenes as a phone and as a pad, checks
 * that every outlet is still connected, and walks every view tree to check that what a user sees
 * lies inside the root's bounds. Each test resets the storyboard or device model it changed.
 */
#include "Corvane/device/BluetoothMainUIViewController.h"

#include "platform/system/DeviceModel.h"
#include "platform/ui/Storyboard.h"
#include "tests/Corvane/device/StationScreenFixture.h"

namespace corvane::app::test {
namespace {

TEST_F(StationScreenTest, theEntryScreenOpensTheDeviceScreenAndGoesBack) {
  // The storyboard is reset and the bluetooth scenes registered so that instantiate finds the
  // entry scene by its identifier.
  ui::Storyboard::resetForTesting();
  registerBluetoothScenes();
  auto entry = ui::Storyboard::main().instantiate<BluetoothMainUIViewController>(
      "BluetoothMainUIViewController");
  ASSERT_TRUE(entry);
  appear(*entry);
  EXPECT_EQ(entry->labelCorvaneStation1.lock()->font().familyName(), "Minecraft");
  auto header = entry->headerView.lock();
  // Appearing starts the header's automatic timer; the test later checks that the pointer is
  // cleared, not merely that the timer is invalid.
  EXPECT_TRUE(header->automaticScheduleTimer1 && header->automaticScheduleTimer1->isValid());

  entry->actionShowBluetooth1();
  env.runUntilIdle();
  auto device =
      std::dynamic_pointer_cast<BluetoothUIViewController>(entry->presentedViewController());
  ASSERT_TRUE(device);
  EXPECT_EQ(device->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
  // Presenting the device screen must take away the header's timer while the entry screen is
  // covered.
  EXPECT_FALSE(header->automaticScheduleTimer1) << "the entry screen's timer stops under it";
  EXPECT_TRUE(fake->isStarted()) << "the device screen made its central";

  device->actionBack();
  env.runUntilIdle();
  EXPECT_FALSE(entry->presentedViewController());
  // Dropping the test's own reference releases the device screen, so any stop it makes on release
  // is counted before the check.
  device.reset();
  // Fails only when the central still scans and no stop was ever asked for; either a stop request
  // or a finished scan passes.
  EXPECT_FALSE(fake->isScanning() && fake->stopScanCount() == 0);
  disappear(*entry);
  ui::Storyboard::resetForTesting();
}

// Everything a user reads or touches lies inside the screen, on the phone and on the pad (the
// sky's bands may run past its edge).
void expectInside(const ui::View& view, const ui::View& root, const std::string& screen) {
  // Both corners are converted into the root's coordinates, so nested offsets add up before the
  // bounds test.
  const ui::Point a = view.convertToView({0, 0}, &root);
  const ui::Point b = view.convertToView({view.bounds().width(), view.bounds().height()}, &root);
  // Only controls, labels and image views must fit; other views, such as the sky's bands, may run
  // past the edge.
  const bool shown = dynamic_cast<const ui::Control*>(&view) ||
                     dynamic_cast<const ui::Label*>(&view) ||
                     dynamic_cast<const ui::ImageView*>(&view);
  EXPECT_TRUE(!shown || (a.x >= 0 && a.y >= 0 && b.x <= root.bounds().width() &&
                         b.y <= root.bounds().height()))
      << screen << ": a view at " << a.x << "," << a.y << " to " << b.x << "," << b.y;
  // Recursion reaches every descendant, each checked against the same root.
  for (const auto& sub : view.subviews()) expectInside(*sub, root, screen);
}

TEST_F(StationScreenTest, theScenesConnectEveryOutletAndStayOnTheScreen) {
  for (auto model : {system::Model::iPhone14, system::Model::iPad10}) {
    // The scenes are built under each device model, so size-dependent layout is checked for both.
    system::DeviceModel::setCurrentForTesting(model);
    auto entry = makeBluetoothMainScene();
    // An expired outlet means the scene never connected that view or nothing else holds it.
    EXPECT_FALSE(entry->headerView.expired() || entry->btnBack.expired() ||
                 entry->labelCorvaneStation1.expired());
    auto device = makeBluetoothScene();
    const std::weak_ptr<ui::View> outlets[] = {device->headerView,
                                               device->btnBack,
                                               device->labelTemperature,
                                               device->labelHumidity,
                                               device->labelDewpoint,
                                               device->labelHumidityUnit,
                                               device->imageTemperatureUnit,
                                               device->btnWatchMode,
                                               device->btnTempMode,
                                               device->viewGame,
                                               device->btnGameShow,
                                               device->btnGameUp,
                                               device->btnGameDown,
                                               device->btnGameLeft,
                                               device->btnGameRight,
                                               device->btnGameA,
                                               device->btnGameB,
                                               device->btnSpeed,
                                               device->sliderSpeed,
                                               device->btnTomato,
                                               device->btnWeather,
                                               device->btnAbout,
                                               device->viewTomato,
                                               device->labelTomato,
                                               device->btnTomatoPlay,
                                               device->sliderTomato};
    for (const auto& outlet : outlets) EXPECT_FALSE(outlet.expired());
    expectInside(*entry->view(), *entry->view(), "entry");
    expectInside(*device->view(), *device->view(), "device");
    // The model is cleared at the end of each pass so later tests see the default device.
    system::DeviceModel::setCurrentForTesting(std::nullopt);
  }
}

}  // namespace
}  // namespace corvane::app::test

/*
 * Tests for HeaderUIView, the status strip with a clock, carrier label, airplane icon, battery
 * icon and loading spinner. The fixture starts the environment at a fixed time, sets the Shanghai
 * zone, registers the two font families and picks iPhone14; its destructor clears every override.
 * screenWillAppear starts the refresh timer and screenDidDisappear stops it, and env_.advance
 * moves time so that the timer's ticks run. Battery and carrier choices are checked both through
 * the static helpers and through the views that make() builds.
 */
#include "Corvane/shell/HeaderUIView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Corvane/shell/BaseUIViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/TelephonyNetworkInfo.h"
#include "platform/ui/Font.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using system::BatteryState;
using system::Model;

// The view behind an outlet; the nib connects them all.
template <class T>
T& outlet(const std::weak_ptr<T>& weak) {
  // If the outlet's view is gone, the test aborts instead of forming a null reference, so a
  // missing connection fails loudly.
  auto view = weak.lock();
  if (!view) std::abort();
  return *view;
}

// 2023-11-15 14:05:00 in Shanghai.
constexpr double kAfternoon = 1'700'028'300.0;

class HeaderUIViewTest : public ::testing::Test {
 protected:
  // The environment starts at kAfternoon, so the clock reads 14:05 or 02:05 depending on the
  // localization.
  HeaderUIViewTest() : env_(kAfternoon) {
    foundation::TimeZoneInfo::setCurrentForTesting("Asia/Shanghai");
    ui::Font::registerFamily("Minecraft");
    ui::Font::registerFamily("Zpix");
    system::DeviceModel::setCurrentForTesting(Model::iPhone14);
  }
  // Because the overrides are cleared in the destructor, they are reset even when an ASSERT ends a
  // test early.
  ~HeaderUIViewTest() override {
    foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
    system::DeviceModel::setCurrentForTesting(std::nullopt);
    system::Device::current().resetForTesting();
    system::TelephonyNetworkInfo::resetForTesting();
    ui::Font::resetRegistryForTesting();
  }
  // A view without an image gives "", so comparing it with an expected name fails cleanly.
  static std::string imageName(const std::weak_ptr<ui::ImageView>& view) {
    auto image = outlet(view).image();
    return image ? image->name() : "";
  }

  testing::TestEnvironment env_;
};

// The table gives these bands for Charging and Unplugged: 100 is full, 61–99 two bars, 41–60 one
// bar, 21–40 last bar, and 20 or below low, including 0 and −100. The Full and Unknown states show
// full at any level, even −100.
TEST_F(HeaderUIViewTest, batteryImageFollowsStateAndLevel) {
  struct Case {
    BatteryState state;
    int level;
    std::string_view image;
  };
  const Case cases[] = {
      {BatteryState::Charging, 100, HeaderUIView::kBatteryFull},
      {BatteryState::Charging, 99, HeaderUIView::kBatteryTwoBars},
      {BatteryState::Unplugged, 61, HeaderUIView::kBatteryTwoBars},
      {BatteryState::Unplugged, 60, HeaderUIView::kBatteryOneBar},
      {BatteryState::Charging, 41, HeaderUIView::kBatteryOneBar},
      {BatteryState::Unplugged, 40, HeaderUIView::kBatteryLastBar},
      {BatteryState::Unplugged, 21, HeaderUIView::kBatteryLastBar},
      {BatteryState::Unplugged, 20, HeaderUIView::kBatteryLow},
      {BatteryState::Charging, 0, HeaderUIView::kBatteryLow},
      {BatteryState::Unplugged, -100, HeaderUIView::kBatteryLow},
      {BatteryState::Full, 30, HeaderUIView::kBatteryFull},
      {BatteryState::Unknown, -100, HeaderUIView::kBatteryFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(HeaderUIView::batteryImageName(c.state, c.level), c.image);
  }
}

// The battery is read once, when the header is made: 0.596 becomes 59.6, which rounds to 60 and
// shows one bar. Monitoring is off again afterwards. Dropping to 0.1 and letting the timer run for
// 30 s leaves the icon unchanged, so the timer does not refresh the battery.
TEST_F(HeaderUIViewTest, batteryIconIsSetOnceFromTheDeviceWithMonitoringRestored) {
  auto& device = system::Device::current();
  device.setBatteryForTesting(system::Device::Battery{BatteryState::Unplugged, 0.596f});
  auto header = HeaderUIView::make();
  EXPECT_EQ(imageName(header->iconBattery), HeaderUIView::kBatteryOneBar);  // 59.6% reads as 60
  EXPECT_FALSE(device.isBatteryMonitoringEnabled());

  device.setBatteryForTesting(system::Device::Battery{BatteryState::Unplugged, 0.1f});
  header->screenWillAppear();
  env_.advance(30);
  EXPECT_EQ(imageName(header->iconBattery), HeaderUIView::kBatteryOneBar);
  header->screenDidDisappear();
}

// The clock label has no text right after make() and is filled only when the queue runs. "en-US"
// and "fr" get the 12-hour "02:05", while "zh-Hans", "zh-Hant" and "tr" get the 24-hour "14:05".
TEST_F(HeaderUIViewTest, clockShowsTwelveHoursForEnglishOnlyAndOnlyAfterTheQueueRuns) {
  struct Case {
    const char* localization;
    const char* clock;
  };
  for (const Case& c : {Case{"en-US", "02:05"}, Case{"zh-Hans", "14:05"}, Case{"zh-Hant", "14:05"},
                        Case{"tr", "14:05"}, Case{"fr", "02:05"}}) {
    SCOPED_TRACE(c.localization);
    foundation::Bundle::setPreferredLocalizationForTesting(c.localization);
    auto header = HeaderUIView::make();
    auto clock = header->labelTime.lock();
    ASSERT_TRUE(clock);
    EXPECT_FALSE(clock->text());
    env_.runUntilIdle();
    EXPECT_EQ(clock->text(), c.clock);
  }
}

// The iPhone14 frames are the baseline. On iPhone8 the battery keeps its x, y and width but is 22
// high. On a simulated iPhone12mini, the clock sits 12 right of the carrier's x and is
// left-aligned, the battery moves 12 left to y 3 with height 20, and the spinner moves 6 left. On
// iPadPro11 the spinner is not scaled and the clock uses size 28.
TEST_F(HeaderUIViewTest, layoutFollowsTheDeviceClass) {
  auto phone = HeaderUIView::make();
  const ui::Rect carrier = outlet(phone->labelMobile).frame();
  const ui::Rect battery = outlet(phone->iconBattery).frame();
  const ui::Rect spinner = outlet(phone->loading).frame();
  // On a phone the spinner is drawn at 60% of its size.
  EXPECT_EQ(outlet(phone->loading).transform(), ui::AffineTransform::scale(0.6, 0.6));
  EXPECT_EQ(outlet(phone->labelTime).font(), *ui::Font::named("Minecraft", 15));

  system::DeviceModel::setCurrentForTesting(Model::iPhone8);
  EXPECT_EQ(outlet(HeaderUIView::make()->iconBattery).frame(),
            ui::Rect::make(battery.x(), battery.y(), battery.width(), 22));

  system::DeviceModel::setCurrentForTesting(Model::iPhone12mini, /*simulator=*/true);
  // Even with a carrier and radio set, one refresh interval on this simulated model leaves both
  // the carrier label and the airplane icon hidden.
  system::TelephonyNetworkInfo::setForTesting(system::Carrier{"Carrier"}, "LTE");
  auto notched = HeaderUIView::make();
  auto clock = notched->labelTime.lock();
  EXPECT_EQ(clock->frame().x(), carrier.x() + 12);
  EXPECT_EQ(clock->textAlignment(), ui::TextAlignment::left);
  EXPECT_EQ(outlet(notched->iconBattery).frame(),
            ui::Rect::make(battery.x() - 12, 3, battery.width(), 20));
  EXPECT_EQ(outlet(notched->loading).frame().x(), spinner.x() - 6);
  notched->screenWillAppear();
  env_.advance(HeaderUIView::kRefreshIntervalSeconds);
  EXPECT_TRUE(outlet(notched->labelMobile).isHidden());
  EXPECT_TRUE(outlet(notched->iconAirplane).isHidden());
  notched->screenDidDisappear();

  system::DeviceModel::setCurrentForTesting(Model::iPadPro11);
  auto pad = HeaderUIView::make();
  EXPECT_TRUE(outlet(pad->loading).transform().isIdentity());
  EXPECT_EQ(outlet(pad->labelTime).font(), *ui::Font::named("Minecraft", 28));
}

// The airplane shows, and the carrier label is hidden, when the provider, the radio or the
// carrier's name is missing. Otherwise the label shows the carrier's name, with the font chosen by
// script and device: Latin text uses Minecraft 15 on a phone and 28 on a pad, Chinese text uses
// Zpix 13 and 26.
TEST_F(HeaderUIViewTest, carrierNameOrAirplane) {
  struct Case {
    const char* name;
    std::optional<system::Carrier> provider;
    std::optional<std::string> radio;
    Model model;
    std::optional<ui::Font> font;  // nullopt: the airplane shows
  };
  const Case cases[] = {
      {"no provider", std::nullopt, "LTE", Model::iPhone14, std::nullopt},
      {"no radio", system::Carrier{"Carrier"}, std::nullopt, Model::iPhone14, std::nullopt},
      {"no name", system::Carrier{std::nullopt}, "LTE", Model::iPhone14, std::nullopt},
      {"latin", system::Carrier{"Carrier"}, "LTE", Model::iPhone14,
       ui::Font::named("Minecraft", 15)},
      {"chinese", system::Carrier{"中国移动"}, "LTE", Model::iPhone14, ui::Font::named("Zpix", 13)},
      {"chinese on a pad", system::Carrier{"中国移动"}, "LTE", Model::iPadPro11,
       ui::Font::named("Zpix", 26)},
      {"latin on a pad", system::Carrier{"Carrier"}, "LTE", Model::iPadPro11,
       ui::Font::named("Minecraft", 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system::DeviceModel::setCurrentForTesting(c.model);
    system::TelephonyNetworkInfo::setForTesting(c.provider, c.radio);
    auto header = HeaderUIView::make();
    auto carrier = header->labelMobile.lock();
    // In every case exactly one of the two is visible.
    EXPECT_EQ(outlet(header->iconAirplane).isHidden(), c.font.has_value());
    EXPECT_EQ(carrier->isHidden(), !c.font.has_value());
    if (c.font) {
      EXPECT_EQ(carrier->font(), *c.font);
      EXPECT_EQ(carrier->text(), c.provider->carrierName);
    }
  }
}

// A screen with a header, as every screen of the app drives it.
class HeaderScreen : public BaseUIViewController {
 public:
  std::shared_ptr<HeaderUIView> headerView = HeaderUIView::make();
  // Each override calls the base first and then forwards to the header, as a real screen would.
  void viewWillAppear(bool animated) override {
    BaseUIViewController::viewWillAppear(animated);
    headerView->screenWillAppear();
  }
  void viewDidDisappear(bool animated) override {
    BaseUIViewController::viewDidDisappear(animated);
    headerView->screenDidDisappear();
  }
};

// Over three present and dismiss cycles, exactly one timer is alive while the screen shows and
// none after it goes, and automaticScheduleTimer1 is cleared each time. Calling screenWillAppear
// twice still leaves one timer. At the end, the header is freed once the screen is released.
TEST_F(HeaderUIViewTest, aShownScreenRunsExactlyOneHeaderTimer) {
  const std::size_t before = foundation::Timer::liveCount();
  auto root = std::make_shared<ui::ViewController>();
  auto screen = std::make_shared<HeaderScreen>();
  // A weak reference lets the test watch the header without keeping it alive.
  std::weak_ptr<HeaderUIView> header = screen->headerView;

  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    root->present(screen, true);
    env_.runUntilIdle();
    EXPECT_EQ(foundation::Timer::liveCount(), before + 1);
    root->dismiss(true);
    env_.runUntilIdle();
    EXPECT_EQ(foundation::Timer::liveCount(), before);
    EXPECT_FALSE(screen->headerView->automaticScheduleTimer1);
  }

  // Will-appear twice without a disappearance in between still leaves one timer.
  screen->headerView->screenWillAppear();
  screen->headerView->screenWillAppear();
  EXPECT_EQ(foundation::Timer::liveCount(), before + 1);
  screen->headerView->screenDidDisappear();
  EXPECT_EQ(foundation::Timer::liveCount(), before);

  env_.runUntilIdle();  // the last queued clock update holds the header until it runs
  screen.reset();
  EXPECT_TRUE(header.expired());  // no timer keeps it alive
}

// Ticks are counted from screenWillAppear and are not aligned to the minute. Started at 14:05:55,
// the first tick falls at 14:06:05, so the minute change at 14:06:00 shows only then. After
// disappearing, nothing updates the clock.
TEST_F(HeaderUIViewTest, timerRefreshesTheClockEveryTenSeconds) {
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  auto header = HeaderUIView::make();
  env_.runUntilIdle();
  auto clock = header->labelTime.lock();
  EXPECT_EQ(clock->text(), "14:05");

  env_.advance(55.0);  // 14:05:55, no timer yet
  header->screenWillAppear();
  env_.advance(9.9);  // 14:06:04.9: the minute changed, the first tick is still to come
  EXPECT_EQ(clock->text(), "14:05");
  env_.advance(0.2);  // the tick at 14:06:05
  EXPECT_EQ(clock->text(), "14:06");
  header->screenDidDisappear();
  env_.advance(120.0);
  EXPECT_EQ(clock->text(), "14:06");
}

}  // namespace
}  // namespace corvane::app

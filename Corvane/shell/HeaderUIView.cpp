/*
 * Builds and refreshes the status header. make creates the shared_ptr first and then calls
 * construct, because refreshTime needs shared_from_this. construct loads the nib, which fills the
 * weak outlets, and then applies layout, fonts, battery, clock and carrier. After that, the
 * screen's timer repeats only fonts, clock and carrier. Every update locks its outlets and skips
 * any that have expired.
 */
#include "Corvane/shell/HeaderUIView.h"

#include <cmath>
#include <string>

#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/shell/HeaderUIViewNib.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/TelephonyNetworkInfo.h"
#include "platform/ui/Nib.h"

namespace corvane::app {

namespace {

bool isPad() {
  return system::DeviceModel::isPad(system::DeviceModel::current());
}

}  // namespace

std::shared_ptr<HeaderUIView> HeaderUIView::make(ui::Rect frame) {
  // Uses plain new rather than make_shared because the constructor is protected.
  std::shared_ptr<HeaderUIView> header(new HeaderUIView(frame));
  header->construct();
  return header;
}

void HeaderUIView::construct() {
  // contentView is the strong reference to the nib's first view. When the nib yields no views it
  // stays null and nothing is added or pinned.
  contentView = loadViewFromNib();
  if (contentView) {
    addSubview(contentView);
    pinContentView();
  }
  setupLayout();
  refreshTime();
  updateCarrier();
}

std::shared_ptr<ui::View> HeaderUIView::loadViewFromNib() {
  registerHeaderUIViewNib();
  // The nib's builder receives `this` as its owner and points the header's outlets at the views it
  // creates.
  auto views = ui::Nib::instantiate<HeaderUIView>(kNibName, this);
  if (views.empty()) return nullptr;
  return views.front();
}

void HeaderUIView::pinContentView() {
  if (contentView) contentView->setPinnedToSuperviewEdges(true);
}

void HeaderUIView::setLoading(bool spinning) {
  auto spinner = loading.lock();
  if (!spinner) return;
  if (spinning) {
    spinner->startAnimating();
  } else {
    spinner->stopAnimating();
  }
}

void HeaderUIView::setupLayout() {
  setupFonts();
  updateBatteryIcon();
  auto spinner = loading.lock();
  // Phones shrink the spinner to 60%; pads keep it at full size.
  if (spinner && !isPad()) spinner->setTransform(ui::AffineTransform::scale(0.6, 0.6));

  auto battery = iconBattery.lock();
  // Classic phones force the battery icon to 22 points high.
  if (PublicFunction::isClassicPhone() && battery) {
    ui::Rect frame = battery->frame();
    frame.size.height = 22;
    battery->setFrame(frame);
  }
  // Notched phones move the clock to 12 points right of the carrier label's x and left-align it.
  // Example: carrier x 16 puts the clock at x 28. The battery moves 12 points left (344 becomes
  // 332) with y 3 and height 20, and the spinner moves 6 points left. The carrier label and
  // airplane icon are hidden.
  if (PublicFunction::isNotchedPhone()) {
    auto clock = labelTime.lock();
    auto carrier = labelMobile.lock();
    if (clock) {
      ui::Rect frame = clock->frame();
      if (carrier) frame.origin.x = carrier->frame().x() + 12;
      clock->setFrame(frame);
      clock->setTextAlignment(ui::TextAlignment::left);
    }
    if (battery) {
      ui::Rect frame = battery->frame();
      frame.origin.x -= 12;
      frame.origin.y = 3;
      frame.size.height = 20;
      battery->setFrame(frame);
    }
    if (spinner) {
      ui::Rect frame = spinner->frame();
      frame.origin.x -= 6;
      spinner->setFrame(frame);
    }
    if (carrier) carrier->setHidden(true);
    if (auto airplane = iconAirplane.lock()) airplane->setHidden(true);
  }
}

void HeaderUIView::setupFonts() {
  // Both labels first get the system font at 28 points on a pad or 15 on a phone. The pixel font
  // is then applied to each label afterwards.
  const double size = isPad() ? 28 : 15;
  for (const auto& outlet : {labelMobile, labelTime}) {
    if (auto label = outlet.lock()) label->setFont(ui::Font::system(size));
  }
  for (const auto& outlet : {labelMobile, labelTime}) {
    if (auto label = outlet.lock()) PublicFunction::setLabelPixelFont(*label);
  }
}

std::string_view HeaderUIView::batteryImageName(system::BatteryState state, int levelPercent) {
  using system::BatteryState;
  // A Full or Unknown state always shows full, whatever the level. Otherwise, 100 or more gives
  // full, 61 to 99 gives two bars, 41 to 60 gives one bar, 21 to 40 gives the last bar, and 20 or
  // less (including negative levels) gives low. Example: Charging at 50 gives one bar.
  if (state == BatteryState::Full || state == BatteryState::Unknown) return kBatteryFull;
  if (levelPercent >= 100) return kBatteryFull;
  if (levelPercent >= 61) return kBatteryTwoBars;
  if (levelPercent >= 41) return kBatteryOneBar;
  if (levelPercent <= 20) return kBatteryLow;
  return kBatteryLastBar;
}

void HeaderUIView::updateBatteryIcon() {
  auto& device = system::Device::current();
  // Monitoring is switched on only to read the state and level. It is then set back to its
  // previous value.
  const bool wasMonitoring = device.isBatteryMonitoringEnabled();
  device.setBatteryMonitoringEnabled(true);
  const auto state = device.batteryState();
  // The level is a fraction scaled and rounded to percent, so 0.6 becomes 60, which gives one bar.
  const int level = static_cast<int>(std::lround(device.batteryLevel() * 100.0f));
  device.setBatteryMonitoringEnabled(wasMonitoring);

  if (auto battery = iconBattery.lock())
    battery->setImage(headerImageNamed(batteryImageName(state, level)));
}

void HeaderUIView::refreshTime() {
  // Capturing `self` keeps the header alive until the queued update runs.
  auto self = std::static_pointer_cast<HeaderUIView>(shared_from_this());
  foundation::MainLoop::main().async([self] { self->updateTimeLabel(); });
}

void HeaderUIView::updateTimeLabel() {
  auto clock = labelTime.lock();
  if (!clock) return;
  // English uses the 12-hour pattern; every other language code uses the 24-hour one.
  const std::string_view pattern = PublicFunction::currentLanguageCode() == "en"
                                       ? PublicFunction::timeFormat12
                                       : PublicFunction::timeFormat24;
  foundation::DateFormatter formatter{std::string(pattern)};
  clock->setText(formatter.string(foundation::MainLoop::main().now()));
}

void HeaderUIView::updateCarrier() {
  // Notched phones stop here, so their carrier label and airplane icon stay as setupLayout hid
  // them.
  if (PublicFunction::isNotchedPhone()) return;
  auto carrier = labelMobile.lock();
  auto airplane = iconAirplane.lock();
  // The default shows the airplane icon and hides the carrier. The two swap only when a provider,
  // a radio access technology and a carrier name are all present.
  if (carrier) carrier->setHidden(true);
  if (airplane) airplane->setHidden(false);

  system::TelephonyNetworkInfo network;
  const auto& provider = network.subscriberCellularProvider();
  if (!provider || !network.currentRadioAccessTechnology() || !provider->carrierName) return;

  if (carrier) {
    carrier->setText(*provider->carrierName);
    // The carrier font is 26 points on a pad and 13 on a phone.
    PublicFunction::applyLabelFont(*carrier, *provider->carrierName, isPad() ? 26 : 13);
    carrier->setHidden(false);
  }
  if (airplane) airplane->setHidden(true);
}

void HeaderUIView::InitAutomaticScheduleData() {
  setupFonts();
  refreshTime();
  updateCarrier();
}

void HeaderUIView::screenWillAppear() {
  setupFonts();
  refreshTime();
  updateCarrier();
  if (automaticScheduleTimer1) automaticScheduleTimer1->invalidate();
  // The timer holds the header until screenDidDisappear invalidates it.
  auto self = std::static_pointer_cast<HeaderUIView>(shared_from_this());
  automaticScheduleTimer1 = foundation::Timer::scheduled(
      kRefreshIntervalSeconds, true,
      [self](foundation::Timer&) { self->InitAutomaticScheduleData(); });
}

void HeaderUIView::screenDidDisappear() {
  // The timer's closure holds the header, so invalidating and then dropping the timer ends that
  // hold.
  if (automaticScheduleTimer1) automaticScheduleTimer1->invalidate();
  automaticScheduleTimer1.reset();
}

}  // namespace corvane::app

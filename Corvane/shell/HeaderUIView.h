#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/MainLoop.h"
#include "platform/system/Device.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The pixel status strip at the top of every screen: clock, carrier name or airplane icon,
// battery icon and the loading spinner that the screen's requests share.
//
// It builds itself from the nib "HeaderUIView" (the nib's first view is pinned to its edges)
// and lays itself out once for the device class. The screen that shows it drives its timer:
// screenWillAppear() after the screen's own will-appear, screenDidDisappear() after its
// did-disappear. While the screen is on, fonts, clock and carrier refresh every 10 seconds;
// the battery icon is set once, when the header is built.
//
// Outlets are weak (the content view owns the views). The timer holds the header until the
// screen disappears. Main thread only.
class HeaderUIView : public ui::View {
 public:
  static constexpr std::string_view kNibName = "HeaderUIView";
  static constexpr std::string_view kBatteryFull = "028-battery-3";
  static constexpr std::string_view kBatteryTwoBars = "029-battery-2";
  static constexpr std::string_view kBatteryOneBar = "030-battery-1";
  static constexpr std::string_view kBatteryLastBar = "031-battery-0";
  static constexpr std::string_view kBatteryLow = "032-low-battery";
  static constexpr std::string_view kAirplane = "033-airplane";
  static constexpr double kRefreshIntervalSeconds = 10.0;

  static std::shared_ptr<HeaderUIView> make(ui::Rect frame = {});

  std::weak_ptr<ui::View> viewContent;
  std::weak_ptr<ui::Label> labelTime;
  std::weak_ptr<ui::Label> labelMobile;
  std::weak_ptr<ui::ImageView> iconAirplane;
  std::weak_ptr<ui::ImageView> iconBattery;
  std::weak_ptr<ui::ActivityIndicatorView> loading;
  // The 10-second timer of the screen that shows the header.
  std::shared_ptr<foundation::Timer> automaticScheduleTimer1;
  std::shared_ptr<ui::View> contentView;

  void setupLayout();
  void setupFonts();
  void updateBatteryIcon();
  // Queues updateTimeLabel on the main loop; the clock changes on a later turn.
  void refreshTime();
  void updateTimeLabel();
  void updateCarrier();
  // The timer's work: fonts, clock, carrier (not the battery, layout or spinner).
  void InitAutomaticScheduleData();
  // Turns the shared loading spinner on or off.
  void setLoading(bool spinning);
  std::shared_ptr<ui::View> loadViewFromNib();
  void pinContentView();

  // The screen protocol. Will-appear: fonts, clock, carrier, then a new repeating timer; a
  // timer still held from an earlier appearance is invalidated first, so a screen never runs
  // two. Did-disappear: the timer is invalidated and dropped.
  void screenWillAppear();
  void screenDidDisappear();

  // The battery image for a state and a level in percent (−100 ... 100).
  static std::string_view batteryImageName(system::BatteryState state, int levelPercent);

 protected:
  explicit HeaderUIView(ui::Rect frame) : ui::View(frame) {}

 private:
  void construct();
};

}  // namespace corvane::app

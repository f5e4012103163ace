#pragma once

#include <memory>

#include "home/AnswerRetry.h"
#include "home/HostEnvironment.h"
#include "home/HostPage.h"
#include "home/HostSnapshots.h"
#include "home/TodayPageViewController.h"
#include "platform/extensions/TodayWidgetService.h"

namespace corvane::home {

// The notification centre's page: loads the Today widget in its extension's process (asked
// again until it loads), shows it compact, switches between compact and expanded with the
// page's key, and opens the URLs a tap on it asks for. While the page is up it keeps one draw
// waiting in the extension, answered as soon as the widget shows something new (its fetch
// goes on after it loads) and at least every kRedrawSeconds. Main thread.
class TodayPage final : public HostPage, public std::enable_shared_from_this<TodayPage> {
 public:
  static constexpr std::string_view kPageName = "today";
  static constexpr std::string_view kExtensionPoint = "today-widget";
  static constexpr double kRedrawSeconds = 2;

  static std::shared_ptr<TodayPage> make(HostEnvironment environment,
                                         std::shared_ptr<HostSnapshots> snapshots);

  std::shared_ptr<ui::ViewController> controller() const override { return screen_; }
  std::shared_ptr<TodayPageViewController> screen() const { return screen_; }
  void start() override;
  void stop() override;

 private:
  TodayPage(HostEnvironment environment, std::shared_ptr<HostSnapshots> snapshots)
      : environment_(std::move(environment)), snapshots_(std::move(snapshots)) {}
  void load();
  void showMode(ui::WidgetDisplayMode mode);
  void draw();
  void watch();
  void show(const extensions::DrawnWidget& drawn);
  static ui::Size maximumSize();
  void tap(ui::Point point);

  HostEnvironment environment_;
  std::shared_ptr<HostSnapshots> snapshots_;
  AnswerRetry retry_;
  std::shared_ptr<TodayPageViewController> screen_;
  std::shared_ptr<extensions::ExtensionChannel> channel_;
  std::shared_ptr<extensions::TodayWidgetClient> client_;
  ui::WidgetDisplayMode mode_ = ui::WidgetDisplayMode::compact;
  bool watching_ = false;
  std::shared_ptr<foundation::Timer> redraw_;  // the next watch after a failed one
};

}  // namespace corvane::home

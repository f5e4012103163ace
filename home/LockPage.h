#pragma once

#include <memory>
#include <string>
#include <vector>

#include "home/LiveActivityPresenter.h"
#include "home/LockScreenViewController.h"
#include "home/WidgetPage.h"

namespace corvane::home {

// The lock page: on first start one of each accessory widget (lockScreenFirstWidgets), drawn
// in the lock screen's vibrant rendering, and the app's live activity (LiveActivityPresenter)
// once the extension has said which activities it draws. A tap on a widget opens the app.
// Main thread.
class LockPage final : public WidgetPage {
 public:
  static constexpr std::string_view kPageName = "lock";

  static std::shared_ptr<LockPage> make(HostEnvironment environment,
                                        std::shared_ptr<HostSnapshots> snapshots);

  std::shared_ptr<ui::ViewController> controller() const override { return screen_; }
  std::shared_ptr<LockScreenViewController> screen() const { return screen_; }
  void stop() override;

 private:
  using WidgetPage::WidgetPage;
  widgets::WidgetRenderingMode renderingMode() const override {
    return widgets::WidgetRenderingMode::vibrant;
  }
  foundation::Status placeFirstWidgets(const extensions::WidgetBundleDescription& bundle) override;
  void showWidgets(const std::vector<PlacedWidget>& widgets) override;
  void showPicture(const std::string& id, const extensions::DrawnWidget& picture) override;
  void widgetsDescribed(const extensions::WidgetBundleDescription& bundle) override;

  std::shared_ptr<LockScreenViewController> screen_;
  std::shared_ptr<LiveActivityPresenter> activity_;
};

}  // namespace corvane::home

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "home/HomeScreenViewController.h"
#include "home/WidgetEditing.h"
#include "home/WidgetPage.h"

namespace corvane::home {

// The home page: on first start one of each home widget in each of its home-screen families,
// shown on the home screen in full colour; a tap on a widget opens the app, and a long press
// edits it (WidgetEditing). Main thread.
class HomePage final : public WidgetPage {
 public:
  static constexpr std::string_view kPageName = "home";

  static std::shared_ptr<HomePage> make(HostEnvironment environment,
                                        std::shared_ptr<HostSnapshots> snapshots);

  std::shared_ptr<ui::ViewController> controller() const override { return screen_; }
  std::shared_ptr<HomeScreenViewController> screen() const { return screen_; }
  void stop() override;
  void editWidget(const std::string& id, const std::string& place) override;

 private:
  using WidgetPage::WidgetPage;
  foundation::Status placeFirstWidgets(const extensions::WidgetBundleDescription& bundle) override;
  void showWidgets(const std::vector<PlacedWidget>& widgets) override;
  void showPicture(const std::string& id, const extensions::DrawnWidget& picture) override;
  void extensionFound() override;
  void widgetsDescribed(const extensions::WidgetBundleDescription& bundle) override;

  std::shared_ptr<HomeScreenViewController> screen_;
  std::shared_ptr<WidgetEditing> editing_;
};

}  // namespace corvane::home

/*
 * Tests alerts shown over a screen. The alert is a SheetView whose panel is centred in the window
 * and stacks the title, the message and the action keys. A tap beside the alert is ignored; a tap
 * on a key dismisses the alert and then runs that action's handler. System texts come from
 * SystemSheet::text in the bundle's preferred localization, which tests override. TearDown clears
 * that override so it does not leak into other tests.
 */
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/ui/SheetView.h"
#include "platform/ui/SystemSheet.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class AlertControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->setRootViewController(main);
    window->makeKeyAndVisible();
    env.runUntilIdle();
  }
  void TearDown() override { foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt); }

  testing::TestEnvironment env;
  // Built with the fixture, before SetUp gives it main as root and makes it key and visible.
  std::shared_ptr<Window> window = Window::make();
  std::shared_ptr<ViewController> main = std::make_shared<ViewController>();
};

// The alert lies over a screen that stays on; its key dismisses it and then runs the handler.
TEST_F(AlertControllerTest, anActionDismissesTheAlertThenRunsItsHandler) {
  auto alert = AlertController::make("Mail Configuration", "Please Config the Mail in Settings",
                                     AlertControllerStyle::alert);
  std::vector<std::string> ran;
  alert->addAction(AlertAction("OK", AlertActionStyle::defaultStyle, [&](const AlertAction& a) {
    ran.push_back(a.title());
    EXPECT_EQ(main->presentedViewController(), nullptr) << "dismissed before the handler";
  }));
  main->present(alert, true);
  env.runUntilIdle();
  EXPECT_TRUE(main->isAppearing());
  window->layoutIfNeeded();
  auto view = std::dynamic_pointer_cast<SheetView>(alert->view());
  ASSERT_TRUE(view);
  const Rect panel = view->panel()->frame();
  EXPECT_EQ(panel.midX(), window->bounds().midX());
  // Vertical centring allows one point of rounding.
  EXPECT_NEAR(panel.midY(), window->bounds().midY(), 1);
  // Title, message and key, top to bottom inside the panel.
  ASSERT_EQ(view->panel()->subviews().size(), 3u);
  // Each row must start at or below the previous row's bottom and have a height, so rows neither
  // overlap nor collapse.
  double bottom = 0;
  for (const auto& row : view->panel()->subviews()) {
    EXPECT_GE(row->frame().y(), bottom);
    EXPECT_GT(row->frame().height(), 0);
    bottom = row->frame().maxY();
  }
  // The last row ends inside the panel.
  EXPECT_LE(bottom, panel.height());

  window->tap({10, 10});  // beside an alert: nothing
  EXPECT_EQ(main->presentedViewController(), alert);
  auto ok = alert->actionButton(0);
  ASSERT_TRUE(ok);
  window->tap(ok->convertToView({ok->bounds().midX(), ok->bounds().midY()}, nullptr));
  env.runUntilIdle();
  EXPECT_EQ(ran, std::vector<std::string>{"OK"});
  EXPECT_EQ(main->presentedViewController(), nullptr);
  // Only one action was added, so index 1 has no button.
  EXPECT_EQ(alert->actionButton(1), nullptr);
}

TEST_F(AlertControllerTest, twoActionsStandSideBySideAndSystemTextsFollowTheLanguage) {
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  auto alert = AlertController::make(std::nullopt, "?", AlertControllerStyle::alert);
  alert->addAction(AlertAction(SystemSheet::text("Cancel"), AlertActionStyle::cancel));
  alert->addAction(AlertAction(SystemSheet::text("OK"), AlertActionStyle::defaultStyle));
  main->present(alert, false);
  window->layoutIfNeeded();
  EXPECT_EQ(alert->actionButton(0)->currentTitle(), "取消");
  // Two actions share a row: they have the same top, and the first ends left of where the second
  // starts.
  EXPECT_EQ(alert->actionButton(0)->frame().y(), alert->actionButton(1)->frame().y());
  EXPECT_LT(alert->actionButton(0)->frame().maxX(), alert->actionButton(1)->frame().x());
  // A new localization takes effect on the next lookup.
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hant");
  EXPECT_EQ(SystemSheet::text("Open in Browser"), "在瀏覽器中打開");
  // Under en-US the lookup returns the key text as it is.
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  EXPECT_EQ(SystemSheet::text("Open in Browser"), "Open in Browser");
}

}  // namespace
}  // namespace corvane::ui

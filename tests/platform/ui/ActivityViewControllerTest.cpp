/*
 * Tests the share sheet. Built from items, it offers copy, plus open in browser when a link is
 * present. Shown over a screen as a SheetView, it calls its completion handler with the chosen
 * activity type and true, or with no type and false when cancelled or tapped beside. The fixture
 * resets the shared Application before and after each test. It also gives the Application a URL
 * handler that accepts every URL, so opening a link succeeds and is recorded in openedURLs.
 */
#include "platform/ui/ActivityViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SheetView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

constexpr const char* kLink = "https://store.corvane.app/app/id6499000001";

// One call of the completion handler: the activity type, absent on cancel, and whether it
// completed.
struct Finish {
  std::optional<std::string> activity;
  bool completed;
  bool operator==(const Finish&) const = default;
};

class ActivityViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::shared().resetForTesting();
    Application::shared().setURLHandler([](const std::string&) { return true; });
  }
  void TearDown() override { Application::shared().resetForTesting(); }

  // A window of `idiom` showing a plain screen.
  void showWindow(DeviceIdiom idiom = DeviceIdiom::phone) {
    window = Window::make(Window::sizeFor(idiom));
    main = std::make_shared<ViewController>();
    window->setRootViewController(main);
    window->makeKeyAndVisible();
    env.runUntilIdle();
  }
  // Builds a sheet whose completion handler appends to finishes, so tests can check how often it
  // finished and with what.
  std::shared_ptr<ActivityViewController> sheet(std::vector<ActivityItem> items) {
    auto activity = ActivityViewController::make(std::move(items), {});
    activity->setCompletionWithItemsHandler(
        [this](std::optional<std::string> type, bool completed) {
          finishes.push_back({std::move(type), completed});
        });
    return activity;
  }
  // A finger on the middle of `view`, as drawn.
  void tap(const View& view) {
    window->layoutIfNeeded();
    // The view's centre, taken after layout and converted to window coordinates, so the tap lands
    // where the view is drawn.
    window->tap(view.convertToView({view.bounds().midX(), view.bounds().midY()}, nullptr));
    env.runUntilIdle();
  }

  testing::TestEnvironment env;
  std::shared_ptr<Window> window;
  std::shared_ptr<ViewController> main;
  std::vector<Finish> finishes;
};

TEST_F(ActivityViewControllerTest, aLinkIsCopiedToThePasteboardAndTheDesktopClipboard) {
  std::vector<std::string> clipboard;
  Pasteboard::general().setSystemWriter(
      [&](const std::string& text) { clipboard.push_back(text); });
  showWindow();
  auto activity = sheet({ActivityItem::url(kLink)});
  std::vector<std::string> types;
  for (const auto& offered : activity->activities()) types.push_back(offered.type);
  EXPECT_EQ(types, (std::vector<std::string>{"copyToPasteboard", "openInBrowser"}));

  main->present(activity, true);
  env.runUntilIdle();
  EXPECT_TRUE(main->isAppearing()) << "the sheet lies over the screen";
  auto view = std::dynamic_pointer_cast<SheetView>(activity->view());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->placement(), SheetView::Placement::bottom);
  window->layoutIfNeeded();
  // Bottom placement: the panel's lower edge sits kPadding above the bottom of the window.
  EXPECT_EQ(view->panel()->frame().maxY(), window->bounds().height() - SheetView::kPadding);

  tap(*activity->activityButton(ActivityViewController::kCopyToPasteboard));
  EXPECT_EQ(Pasteboard::general().string(), kLink);
  // The desktop clipboard writer receives the same text, once.
  EXPECT_EQ(clipboard, std::vector<std::string>{kLink});
  // Choosing an activity also dismisses the sheet.
  EXPECT_EQ(main->presentedViewController(), nullptr);
  EXPECT_EQ(finishes, (std::vector<Finish>{{"copyToPasteboard", true}}));
  EXPECT_TRUE(Application::shared().openedURLs().empty());

  // Texts alone are copied as they are, and there is nothing to open.
  auto texts = sheet({ActivityItem::text("Corvane"), ActivityItem::text("weather")});
  // Texts alone offer only copy, which joins them in item order with a newline.
  ASSERT_EQ(texts->activities().size(), 1u);
  EXPECT_EQ(texts->activityButton(ActivityViewController::kOpenInBrowser), nullptr);
  main->present(texts, false);
  tap(*texts->activityButton(ActivityViewController::kCopyToPasteboard));
  EXPECT_EQ(Pasteboard::general().string(), "Corvane\nweather");
}

TEST_F(ActivityViewControllerTest, aLinkOpensThroughTheApplication) {
  showWindow();
  auto activity = sheet({ActivityItem::url(kLink)});
  main->present(activity, true);
  tap(*activity->activityButton(ActivityViewController::kOpenInBrowser));
  env.runUntilIdle();
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{kLink});
  EXPECT_EQ(finishes, (std::vector<Finish>{{"openInBrowser", true}}));
  // Opening a link leaves the pasteboard untouched.
  EXPECT_FALSE(Pasteboard::general().string());
}

TEST_F(ActivityViewControllerTest, cancellingOrTappingBesideTheSheetDoesNothing) {
  showWindow();
  // Both ways of leaving end the same way: the sheet is dismissed, with one finish that has no
  // type and false.
  for (bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside" : "cancel");
    finishes.clear();
    auto activity = sheet({ActivityItem::url(kLink)});
    main->present(activity, true);
    env.runUntilIdle();
    if (beside) {
      window->tap({195, 40});
      env.runUntilIdle();
    } else {
      tap(*activity->cancelButton());
    }
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(finishes, (std::vector<Finish>{{std::nullopt, false}}));
  }
  // Neither pass wrote to the pasteboard or opened a link.
  EXPECT_EQ(Pasteboard::general().changeCount(), 0u);
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

// On a pad the share sheet is a navigation controller's screen shown as a popover, which it
// fills; a tap beside the popover closes it.
TEST_F(ActivityViewControllerTest, fillsAPopoverAndClosesOnATapBesideIt) {
  showWindow(DeviceIdiom::pad);
  auto activity = sheet({ActivityItem::url(kLink)});
  // The sheet is the navigation controller's root, and the navigation controller is what the
  // popover presents.
  auto nav = NavigationController::make(activity);
  nav->setModalPresentationStyle(ModalPresentationStyle::popover);
  // The size preferred by the sheet becomes the panel's size inside the popover.
  activity->setPreferredContentSize({500, 600});
  nav->popoverPresentationController()->sourceView = main->view();
  nav->popoverPresentationController()->sourceRect = Rect::make(100, 100, 0, 0);
  main->present(nav, true);
  env.runUntilIdle();
  EXPECT_TRUE(activity->fillsView());
  window->layoutIfNeeded();
  auto view = std::dynamic_pointer_cast<SheetView>(activity->view());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->placement(), SheetView::Placement::fill);
  EXPECT_EQ(view->panel()->convertToView({0, 0}, nullptr), (Point{10, 112}));
  EXPECT_EQ(view->panel()->frame().size, (Size{500, 600}));

  // A point beside the popover closes it with the same cancelled finish.
  window->tap({900, 1300});
  env.runUntilIdle();
  EXPECT_EQ(main->presentedViewController(), nullptr);
  EXPECT_EQ(finishes, (std::vector<Finish>{{std::nullopt, false}}));
}

}  // namespace
}  // namespace corvane::ui

/*
 * Tests for the shell's base classes. They cover where VerticalAlignmentLabel places its text and
 * when it asks to redraw, the default settings of the base screen, navigation and tab controllers,
 * and how BaseUINavigationController animates pushes and pops and handles the bottom-bar flag.
 * RecordingScreen logs each viewWillAppear with its animated flag and the hidesBottomBarWhenPushed
 * value at that moment, so the navigation test can see values that hold only during a transition.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Corvane/shell/BaseUINavigationController.h"
#include "Corvane/shell/BaseUITabBarController.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/VerticalAlignmentLabel.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using Alignment = VerticalAlignmentLabel::VerticalTextAlignment;

TEST(VerticalAlignmentLabelTest, movesTheTextRectangleToTheChosenEdge) {
  auto label = VerticalAlignmentLabel::make(ui::Rect::make(0, 0, 200, 100));
  label->setText("Shanghai");
  const ui::Rect bounds = ui::Rect::make(0, 0, 200, 100);
  // Calling the base ui::Label::textRect skips the override and gives the text's natural height.
  // The cases use it to compute the expected y: top 0, centre (100 − height) / 2, bottom 100 −
  // height.
  const double height = label->ui::Label::textRect(bounds, 1).height();
  ASSERT_GT(height, 0);
  ASSERT_LT(height, 100);
  EXPECT_EQ(label->verticalTextAlignment(), Alignment::center);

  struct Case {
    Alignment alignment;
    double y;
  };
  for (const Case& c : {Case{Alignment::top, 0}, Case{Alignment::center, (100 - height) / 2},
                        Case{Alignment::bottom, 100 - height}}) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const auto requests = label->displayRequestCount();
    label->setVerticalTextAlignment(c.alignment);
    // Every call to the setter asks for exactly one redraw.
    EXPECT_EQ(label->displayRequestCount(), requests + 1);
    EXPECT_DOUBLE_EQ(label->textRect(bounds, 1).y(), c.y);
    // layoutText applies the same vertical offset as textRect.
    EXPECT_DOUBLE_EQ(label->layoutText().y(), c.y);
    // Setting the same value again still redraws.
    label->setVerticalTextAlignment(c.alignment);
    EXPECT_EQ(label->displayRequestCount(), requests + 2);
  }
  // A rectangle 20 high in bounds 100 high: 0, 40, 80.
  label->setVerticalTextAlignment(Alignment::bottom);
  // The bounds origin is added: with y 10, the bottom-aligned text starts at 10 + 100 − height.
  EXPECT_DOUBLE_EQ(label->textRect(ui::Rect::make(0, 10, 200, 100), 1).y(), 10 + 100 - height);
}

// Records what each screen hears when it comes on screen.
class RecordingScreen : public BaseUIViewController {
 public:
  // The base runs first, and the record is made after it.
  void viewWillAppear(bool animated) override {
    BaseUIViewController::viewWillAppear(animated);
    appearances.push_back({animated, hidesBottomBarWhenPushed()});
  }
  struct Appearance {
    bool animated;
    bool hidesBottomBar;
    bool operator==(const Appearance&) const = default;
  };
  std::vector<Appearance> appearances;
};

// The base full-screen and navigation controllers turn off automatic scroll-view insets, while the
// tab bar controller keeps them on. All three prefer an auto-hidden home indicator. Views are
// loaded first so these values are read after the controllers have set them up.
TEST(BaseScreensTest, baseScreensTurnOffInsetsAndLetTheHomeIndicatorHide) {
  testing::TestEnvironment env;
  auto screen = std::make_shared<BaseFullUIViewController>();
  auto navigation = BaseUINavigationController::make(std::make_shared<BaseUIViewController>());
  auto tabs = std::make_shared<BaseUITabBarController>();
  screen->loadViewIfNeeded();
  navigation->loadViewIfNeeded();
  tabs->loadViewIfNeeded();
  EXPECT_FALSE(screen->automaticallyAdjustsScrollViewInsets());
  EXPECT_FALSE(navigation->automaticallyAdjustsScrollViewInsets());
  EXPECT_TRUE(tabs->automaticallyAdjustsScrollViewInsets());
  EXPECT_TRUE(screen->prefersHomeIndicatorAutoHidden());
  EXPECT_TRUE(navigation->prefersHomeIndicatorAutoHidden());
  EXPECT_TRUE(tabs->prefersHomeIndicatorAutoHidden());
}

// A push or pop asked for without animation still reports animated = true to the screen that
// appears. A pushed screen hides the bottom bar while it appears and clears the flag afterwards.
// Popping back to a screen above the root hides the bar again, while popping to the root leaves
// the root's flag false. Popping with only the root left returns nullptr.
TEST(BaseScreensTest, navigationAlwaysAnimatesAndHidesTheBottomBarAboveTheRoot) {
  testing::TestEnvironment env;
  auto root = std::make_shared<RecordingScreen>();
  auto second = std::make_shared<RecordingScreen>();
  auto third = std::make_shared<RecordingScreen>();
  auto navigation = BaseUINavigationController::make(root);
  auto window = ui::Window::make();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  // The window shows the root before any push, so the pushes run on a visible stack.
  env.runUntilIdle();

  using A = RecordingScreen::Appearance;
  navigation->pushViewController(second, /*animated=*/false);
  EXPECT_EQ(second->appearances, (std::vector<A>{A{true, true}}));  // flag up during the push
  EXPECT_FALSE(second->hidesBottomBarWhenPushed());                 // and down after it
  navigation->pushViewController(third, false);
  // The second push is drained before the first pop, so the pop works on a settled stack of three
  // screens.
  env.runUntilIdle();

  EXPECT_EQ(navigation->popViewController(false), third);  // 3 -> 2: the new top hides the bar
  EXPECT_EQ(second->appearances.back(), (A{true, true}));
  env.runUntilIdle();
  EXPECT_EQ(navigation->popViewController(false), second);  // 2 -> 1: the root shows it
  EXPECT_FALSE(root->hidesBottomBarWhenPushed());
  EXPECT_TRUE(root->appearances.back().animated);
  env.runUntilIdle();
  EXPECT_EQ(navigation->popViewController(false), nullptr);  // only the root is left
}

}  // namespace
}  // namespace corvane::app

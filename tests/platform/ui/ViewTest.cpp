/*
 * Tests views and windows: hit testing and coordinate conversion, tap and control touches
 * delivered through a window, coalescing of redraw notices to window observers, pinned layout, and
 * animation timing. Each test builds a small tree with View::make and explicit frames. It then
 * either calls hitTest and the conversions directly or drives touches through the window. Deferred
 * work, such as display notices and animation completions, is checked only after the fixture's
 * environment runs or advances its loop.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class ViewTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

TEST_F(ViewTest, hitTestFindsTheDeepestVisibleInteractiveView) {
  auto root = View::make(Rect::make(0, 0, 300, 300));
  auto panel = View::make(Rect::make(100, 100, 100, 100));
  auto inner = View::make(Rect::make(10, 10, 20, 20));
  auto hidden = View::make(Rect::make(50, 50, 40, 40));
  auto faint = View::make(Rect::make(0, 0, 40, 40));
  auto inert = View::make(Rect::make(0, 60, 40, 40));
  auto inertChild = View::make(Rect::make(0, 0, 10, 10));
  hidden->setHidden(true);
  faint->setAlpha(0.009);
  inert->setUserInteractionEnabled(false);
  root->addSubview(panel);
  panel->addSubview(inner);
  panel->addSubview(hidden);
  root->addSubview(faint);
  root->addSubview(inert);
  inert->addSubview(inertChild);

  // Points are in root's coordinates. inner sits at panel's (100, 100) plus (10, 10), so it covers
  // 110 up to but not including 130, and hidden covers 150 to 190. Root's right edge, x = 300, is
  // already outside.
  struct Case {
    Point point;
    std::shared_ptr<View> expected;
  } cases[] = {
      {{115, 115}, inner},  // nested: frame origins add up
      {{110, 110}, inner},  // top-left edge is inside
      {{130, 130}, panel},  // right/bottom edge of inner is outside
      {{160, 160}, panel},  // over the hidden view
      {{5, 5}, root},       // under a view too faint to touch
      {{5, 65}, root},      // inert view and its child are skipped
      {{300, 10}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point.x) + "," + ::testing::PrintToString(c.point.y));
    EXPECT_EQ(root->hitTest(c.point), c.expected);
  }
}

TEST_F(ViewTest, hitTestAndConversionFollowTheScrollOffset) {
  auto screen = View::make(Rect::make(0, 0, 200, 200));
  auto scroll = ScrollView::make(Rect::make(20, 0, 100, 100));
  screen->addSubview(scroll);
  scroll->setContentSize({300, 100});
  auto page2 = View::make(Rect::make(100, 0, 100, 100));
  scroll->addSubview(page2);
  // With offset 100, screen point (70, 50) is (50, 50) in the scroll view and x = 150 in its
  // content, which lies inside page2's 100 to 200.
  scroll->setContentOffset({100, 0});
  EXPECT_EQ(screen->hitTest({70, 50}), page2);
  // page2's origin is content (100, 0), exactly the offset, so it shows at the scroll view's
  // origin, 20 across in screen.
  EXPECT_EQ(page2->convertToView({0, 0}, screen.get()), (Point{20, 0}));
  // Converting from nullptr gives (50, 50), the same result as converting from screen, which has
  // no superview.
  EXPECT_EQ(page2->convertFromView({70, 50}, nullptr), (Point{50, 50}));
}

TEST_F(ViewTest, aTapRunsTheLatestActionAndSurvivesItsViewBeingRemoved) {
  auto window = Window::make();
  auto card = View::make(Rect::make(0, 0, 100, 100));
  int first = 0;
  int second = 0;
  card->setTapAction([&] { ++first; });
  // A later setTapAction replaces the earlier one, so first never counts.
  card->setTapAction([&] { ++second; });
  window->addSubview(card);

  std::weak_ptr<View> weak = card;
  card->setTapAction([&, raw = card.get()] {
    ++second;
    raw->removeFromSuperview();  // the window held the last reference
    raw->setTapAction(nullptr);  // and the running action replaces itself
  });
  // After reset the window holds the only reference to card, so the action's removal frees the
  // view while its own action is still running.
  card.reset();
  window->tap({50, 50});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(weak.expired());
  // The action cleared itself and the view is gone, so this tap counts nothing.
  window->tap({50, 50});
  EXPECT_EQ(second, 1);
}

TEST_F(ViewTest, windowTouchesReachTheControlUnderAChildLabel) {
  auto window = Window::make();
  auto button = Button::make(Rect::make(10, 10, 100, 40));
  button->setTitle("Go", ControlState::normal);
  window->addSubview(button);
  int inside = 0;
  int outside = 0;
  button->addAction(ControlEvent::touchUpInside, [&](Control&) { ++inside; });
  button->addAction(ControlEvent::touchUpOutside, [&](Control&) { ++outside; });
  button->titleLabel()->setUserInteractionEnabled(
      true);  // a label in the way still lets the button track

  // A full tap inside the button counts one touchUpInside, even though the interactive label lies
  // over the touch point.
  window->tap({20, 20});
  window->touchDown({20, 20});
  EXPECT_TRUE(button->isHighlighted());
  // Releasing far outside the button sends touchUpOutside and clears the highlight.
  window->touchUp({300, 300});
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(outside, 1);
  EXPECT_FALSE(button->isHighlighted());
}

class CountingObserver : public WindowObserver {
 public:
  void windowNeedsDisplay(Window&) override { ++displays; }
  int displays = 0;
};

TEST_F(ViewTest, redrawRequestsCoalesceIntoOneNoticePerTurn) {
  auto window = Window::make();
  auto observer = std::make_shared<CountingObserver>();
  window->addObserver(observer);
  auto view = View::make(Rect::make(0, 0, 10, 10));
  window->addSubview(view);
  env.runUntilIdle();
  // Resetting the count and both flags after the first turn leaves only the requests below to be
  // counted.
  observer->displays = 0;
  view->clearNeedsDisplay();
  window->clearNeedsDisplay();

  // The flag is set at once, but the notice waits for the loop, and all three changes share a
  // single notice.
  view->setNeedsDisplay();
  view->setBackgroundColor(Color::red());
  view->setAlpha(0.5);
  EXPECT_TRUE(view->needsDisplay());
  env.runUntilIdle();
  EXPECT_EQ(observer->displays, 1);
}

TEST_F(ViewTest, pinnedSubviewFollowsItsSuperviewOnLayout) {
  auto parent = View::make(Rect::make(0, 0, 100, 50));
  auto child = View::make();
  parent->addSubview(child);
  child->setPinnedToSuperviewEdges(true);
  EXPECT_EQ(child->frame(), Rect::make(0, 0, 100, 50));
  // The child follows the new size while its origin stays (0, 0), because it is pinned to the
  // parent's bounds, not to its frame.
  parent->setFrame(Rect::make(5, 5, 200, 80));
  parent->layoutIfNeeded();
  EXPECT_EQ(child->frame(), Rect::make(0, 0, 200, 80));
}

TEST_F(ViewTest, animateAppliesAtOnceAndCompletesOnTheLoop) {
  auto view = View::make();
  bool done = false;
  // Duration 0.5 after a delay of 0.25: the new alpha shows at once, and the completion runs only
  // after 0.75 has passed, which falls between the two advances.
  View::animate(
      0.5, 0.25, animationCurveEaseInOut, [&] { view->setAlpha(0); }, [&](bool) { done = true; });
  EXPECT_EQ(view->alpha(), 0);
  env.advance(0.7);
  EXPECT_FALSE(done);
  env.advance(0.05);
  EXPECT_TRUE(done);

  done = false;
  // With animations off, the completion of even a 10-second animation still waits for the loop
  // rather than running inside animate.
  View::setAnimationsEnabled(false);
  View::animate(
      10, [] {}, [&](bool) { done = true; });
  View::setAnimationsEnabled(true);
  EXPECT_FALSE(done);
  env.runUntilIdle();
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace corvane::ui

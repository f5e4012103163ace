/*
 * Tests ScrollView paging, scrollRectToVisible and Nib registration. PageWatcher acts as the
 * delegate, counting scroll callbacks and recording the current page when each deceleration ends.
 * Deceleration ends arrive on a later turn, so the test drains the environment before moving on.
 */
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "platform/ui/Nib.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class PageWatcher : public ScrollViewDelegate {
 public:
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    pages.push_back(s.currentHorizontalPage());
  }
  int scrolls = 0;
  std::vector<int> pages;
};

class ScrollViewTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

TEST_F(ScrollViewTest, pagingSnapsUserScrollsAndReportsTheEndLater) {
  auto scroll = ScrollView::make(Rect::make(0, 0, 100, 50));
  scroll->setContentSize({300, 50});
  scroll->setPagingEnabled(true);
  auto watcher = std::make_shared<PageWatcher>();
  scroll->setDelegate(watcher);

  struct Case {
    double dragTo;
    double settles;
  } cases[] = {{140, 100}, {160, 200}, {900, 200}, {-40, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dragTo);
    const auto reported = watcher->pages.size();
    scroll->simulateScroll({c.dragTo, 0});
    EXPECT_EQ(scroll->contentOffset().x, c.settles);
    EXPECT_EQ(watcher->pages.size(), reported) << "deceleration ends on a later turn";
    env.runUntilIdle();
  }
  EXPECT_EQ(watcher->pages, (std::vector<int>{1, 2, 2, 0}));
  // The drag to 900 begins and settles at 200, so only three of the four drags report a scroll.
  EXPECT_EQ(watcher->scrolls, 3) << "a drag that ends where it began does not scroll";

  scroll->setScrollEnabled(false);
  scroll->simulateScroll({200, 0});
  // With scrolling off the drag is ignored, and the offset stays at the 0 the last case left.
  EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, scrollRectToVisibleMovesTheLeastNeeded) {
  auto scroll = ScrollView::make(Rect::make(0, 0, 100, 100));
  scroll->setContentSize({100, 1000});
  // The rect's bottom, 500, is brought to the viewport's bottom: 500 - 100 = 400. A rect above the
  // view is brought to its top, so 100 gives an offset of 100.
  scroll->scrollRectToVisible(Rect::make(0, 450, 100, 50), false);
  EXPECT_EQ(scroll->contentOffset().y, 400);
  scroll->scrollRectToVisible(Rect::make(0, 420, 100, 20), false);
  EXPECT_EQ(scroll->contentOffset().y, 400) << "already in view";
  scroll->scrollRectToVisible(Rect::make(0, 100, 100, 20), false);
  EXPECT_EQ(scroll->contentOffset().y, 100);
}

struct HeaderOwner {
  std::weak_ptr<View> content;
};

TEST_F(ScrollViewTest, nibsConnectOutletsOnlyToTheirOwnerType) {
  Nib::registerNib<HeaderOwner>("Header", [](HeaderOwner* owner) {
    auto content = View::make(Rect::make(0, 0, 390, 30));
    if (owner) owner->content = content;
    return std::vector<std::shared_ptr<View>>{content};
  });
  HeaderOwner owner;
  auto top = Nib::instantiate("Header", &owner);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(owner.content.lock(), top.front());
  // An owner of another type gets nothing, so a nib binds outlets only for its registered owner
  // type.
  EXPECT_TRUE(Nib::instantiate("Header", static_cast<PageWatcher*>(nullptr)).empty());
  EXPECT_TRUE(Nib::instantiate("Missing", &owner).empty());
  // Removing the registration keeps it from outlasting this test.
  Nib::unregisterNib("Header");
}

}  // namespace
}  // namespace corvane::ui

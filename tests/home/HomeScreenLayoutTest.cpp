/*
 * Checks that layoutHomeScreen puts each widget in the first free slot of the earliest page it
 * fits, and keeps every frame and its name label inside the page. The `spots` helper reduces the
 * pages to each widget's page and origin, so a whole layout is compared in one assertion.
 */
#include "home/HomeScreenLayout.h"

#include <gtest/gtest.h>

namespace corvane::home {
namespace {

using widgets::WidgetFamily;

// Only the id and family vary; the other fields are fixed and unused by these checks.
PlacedWidget placed(const std::string& id, WidgetFamily family) {
  return {id, "x", "Kind", family, ""};
}

// Page, then x and y of each placed widget.
struct Spot {
  std::size_t page;
  double x;
  double y;
  friend bool operator==(const Spot&, const Spot&) = default;
};

std::map<std::string, Spot> spots(const std::vector<HomePageLayout>& pages) {
  std::map<std::string, Spot> found;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (const auto& widget : pages[page].widgets) {
      // A repeated id keeps the spot from its later page.
      found[widget.id] = {page, widget.frame.x(), widget.frame.y()};
    }
  }
  return found;
}

TEST(HomeScreenLayoutTest, placesEachWidgetWhereItFirstFits) {
  using F = WidgetFamily;
  using M = HomeScreenMetrics;
  // The second column starts after the side margin, one small widget's width of 158 and the column
  // gap.
  const double right = M::kSideMargin + 158 + M::kColumnGap;
  const double row2 = M::kGridTop + M::kRowPitch;
  const double row3 = M::kGridTop + 2 * M::kRowPitch;
  // The first start's order: each widget small, then medium.
  const auto pages = layoutHomeScreen(
      {placed("s1", F::systemSmall), placed("m1", F::systemMedium), placed("s2", F::systemSmall),
       placed("m2", F::systemMedium), placed("s3", F::systemSmall), placed("m3", F::systemMedium),
       placed("a", F::accessoryCircular), placed("l", F::systemLarge)});
  // Traced: s2 fills the slot beside s1 in the first row, m1 and m2 take rows two and three, s3
  // and m3 open page 1, "a" gets no slot, and "l" needs two rows, so it opens page 2.
  ASSERT_EQ(pages.size(), 3u);
  const std::map<std::string, Spot> expected = {
      {"s1", {0, M::kSideMargin, M::kGridTop}}, {"s2", {0, right, M::kGridTop}},
      {"m1", {0, M::kSideMargin, row2}},        {"m2", {0, M::kSideMargin, row3}},
      {"s3", {1, M::kSideMargin, M::kGridTop}}, {"m3", {1, M::kSideMargin, row2}},
      {"l", {2, M::kSideMargin, M::kGridTop}},
  };
  EXPECT_EQ(spots(pages), expected) << "no place for an accessory; a large one takes two rows";
  for (const auto& page : pages) {
    for (const auto& widget : page.widgets) {
      EXPECT_LE(widget.frame.maxX(), M::kScreenWidth - M::kSideMargin) << widget.id;
      // The name label below each widget must also end above the page dots.
      EXPECT_LE(widget.frame.maxY() + M::kNameGap + M::kNameHeight, M::kPageDotsTop) << widget.id;
    }
  }
  EXPECT_EQ(layoutHomeScreen({}).size(), 1u) << "an empty home screen still has its page";
}

}  // namespace
}  // namespace corvane::home

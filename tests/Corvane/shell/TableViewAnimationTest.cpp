/*
 * Tests for TableViewAnimation's animateReload and reloadData. The fixture builds a 390 × 500
 * table with 50-point rows, fed by Rows with a fixed row count. cellAnimation fetches the
 * BasicAnimation stored under kCellAnimationKey on a cell's layer. count_ increments completions_,
 * so each test can check that the completion runs exactly once, at the expected time and not
 * before.
 */
#include "Corvane/shell/TableViewAnimation.h"

#include <gtest/gtest.h>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

// Every section reports the same count, and every cell is dequeued under the "cell" identifier
// registered in makeTable.
class Rows : public ui::TableViewDataSource {
 public:
  explicit Rows(int count) : count_(count) {}
  int numberOfRows(ui::TableView&, int) override { return count_; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath) override {
    return table.dequeueReusableCell("cell");
  }

 private:
  int count_;
};

class TableViewAnimationTest : public ::testing::Test {
 protected:
  // A table 500 points high with rows of 50: ten rows in view.
  std::shared_ptr<ui::TableView> makeTable(int rows) {
    // The fixture keeps the data source for the whole test, not only during this call.
    rows_ = std::make_shared<Rows>(rows);
    auto table = ui::TableView::make(ui::Rect::make(0, 0, 390, 500));
    table->setRowHeight(50);
    table->registerCell("cell", [] { return ui::TableViewCell::make("cell"); });
    table->setDataSource(rows_);
    // Reloading and laying out before returning fills visibleCells, so the animations find their
    // cells.
    table->reloadData();
    table->layoutIfNeeded();
    return table;
  }
  static std::shared_ptr<ui::BasicAnimation> cellAnimation(const ui::TableViewCell& cell) {
    return std::dynamic_pointer_cast<ui::BasicAnimation>(
        cell.layer().animation(TableViewAnimation::kCellAnimationKey));
  }

  testing::TestEnvironment env_;
  std::shared_ptr<Rows> rows_;
  int completions_ = 0;
  std::function<void()> count_ = [this] { ++completions_; };
};

TEST_F(TableViewAnimationTest, cellsStartOneAfterAnotherAndCompleteOnce) {
  struct Case {
    TableViewAnimation::Cell animation;
    double completesAfter;
  };
  const Case cases[] = {
      {TableViewAnimation::Cell::left(0.5), 1.0},
      {TableViewAnimation::Cell::right(0.5), 1.0},
      {TableViewAnimation::Cell::fade(0.5), 0.5},
      {TableViewAnimation::Cell::custom(0.5, ui::AffineTransform::scale(0.5, 0.5), 0), 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.animation.kind));
    auto table = makeTable(30);
    const auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 10u);
    completions_ = 0;
    const double start = foundation::MainLoop::main().now();
    animateReload(*table, c.animation, std::nullopt, count_);
    // The start times of custom cells are not checked.
    if (c.animation.kind != TableViewAnimation::Cell::Kind::custom) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        auto animation = cellAnimation(*cells[i]);
        ASSERT_TRUE(animation);
        EXPECT_NEAR(animation->beginTime - start, 0.05 * static_cast<double>(i), 1e-6);
      }
    }
    // Stopping 0.01 short and then stepping onto the expected time shows that the completion fires
    // at that time and not earlier.
    env_.advance(c.completesAfter - 0.01);
    EXPECT_EQ(completions_, 0);
    env_.advance(0.01);
    EXPECT_EQ(completions_, 1);
    env_.advance(5);
    EXPECT_EQ(completions_, 1);
    EXPECT_TRUE(cells.front()->transform().isIdentity());
    EXPECT_EQ(cells.front()->alpha(), 1);
  }
}

// Only the listed rows that are visible are animated, and they start in list order. Row 3 starts
// at 0 and row 1 at 0.05, so the off-screen row 25 takes no delay slot. Row 0 is not listed and
// gets no animation. A left slide starts from −390, the table's width.
TEST_F(TableViewAnimationTest, slidesOnlyTheListedVisibleRowsInListOrder) {
  auto table = makeTable(30);
  const double start = foundation::MainLoop::main().now();
  animateReload(*table, TableViewAnimation::Cell::left(0.5),
                std::vector<ui::IndexPath>{{0, 3}, {0, 25}, {0, 1}}, count_);
  auto third = cellAnimation(*table->cellForRow({0, 3}));
  auto first = cellAnimation(*table->cellForRow({0, 1}));
  ASSERT_TRUE(third && first);
  EXPECT_NEAR(third->beginTime - start, 0, 1e-6);
  EXPECT_NEAR(first->beginTime - start, 0.05, 1e-6);
  EXPECT_EQ(third->fromValue, -390);
  EXPECT_FALSE(cellAnimation(*table->cellForRow({0, 0})));
}

// Even with no cells to animate, the completion still runs once.
TEST_F(TableViewAnimationTest, completesOnceWithoutVisibleCells) {
  auto table = makeTable(0);
  animateReload(*table, TableViewAnimation::Cell::left(0.5), std::nullopt, count_);
  env_.advance(2);
  EXPECT_EQ(completions_, 1);
}

// Table::fade adds a fade Transition under kReloadFadeKey with ease-in-ease-out timing and fill
// mode both, and it completes at 0.3 s. Table::top completes after its 0.4 s and leaves the table
// untransformed.
TEST_F(TableViewAnimationTest, tableFadesUnderTheReloadKeyOrSlidesBack) {
  auto table = makeTable(5);
  animateReload(*table, TableViewAnimation::Table::fade(0.3), count_);
  auto fade = std::dynamic_pointer_cast<ui::Transition>(
      table->layer().animation(TableViewAnimation::kReloadFadeKey));
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->type, ui::TransitionType::fade);
  EXPECT_EQ(fade->timing, ui::TimingFunction::easeInEaseOut);
  EXPECT_EQ(fade->fillMode, ui::FillMode::both);
  env_.advance(0.29);
  EXPECT_EQ(completions_, 0);
  env_.advance(0.01);
  EXPECT_EQ(completions_, 1);

  animateReload(*table, TableViewAnimation::Table::top(0.4), count_);
  env_.advance(0.4);
  EXPECT_EQ(completions_, 2);
  EXPECT_TRUE(table->transform().isIdentity());
}

// With the transaction flag, view animations are off while the reload runs and are turned back on
// before the completion is called. Without the flag, the completion runs before reloadData
// returns.
TEST_F(TableViewAnimationTest, reloadInATransactionTurnsViewAnimationsBackOnAtTheEnd) {
  auto table = makeTable(5);
  bool enabledAtCompletion = false;
  reloadData(*table, true, [&] {
    enabledAtCompletion = ui::View::areAnimationsEnabled();
    ++completions_;
  });
  EXPECT_FALSE(ui::View::areAnimationsEnabled());
  env_.advance(1);
  EXPECT_EQ(completions_, 1);
  EXPECT_TRUE(enabledAtCompletion);
  EXPECT_TRUE(ui::View::areAnimationsEnabled());

  reloadData(*table, false, count_);
  EXPECT_EQ(completions_, 2);
}

}  // namespace
}  // namespace corvane::app

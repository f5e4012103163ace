/*
 * Tests TableView with Cities as both its data source and its delegate. Cells are made only for
 * visible rows and reused through dequeueReusableCell. A swipe action deletes a row from the model
 * and then from the table. A batch update that disagrees with the model reloads everything, and
 * the table holds its data source weakly. Rows are 50 high in a 200-high table, so four rows fill
 * the view.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Console.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

// A list of city names; deleting by swipe removes the row from the model and the table.
class Cities : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> names;
  int cellsMade = 0;
  std::vector<IndexPath> selected;

  int numberOfRows(TableView&, int) override { return static_cast<int>(names.size()); }
  // The cell is dequeued first, and cellsMade counts only new cells, which lets the tests prove
  // reuse.
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("city");
    if (!cell) {
      ++cellsMade;
      cell = TableViewCell::make("city");
    }
    cell->textLabel()->setText(names[static_cast<std::size_t>(ip.row)]);
    return cell;
  }
  void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip); }
  std::vector<ContextualAction> trailingSwipeActions(TableView& table, IndexPath ip) override {
    ContextualAction remove;
    remove.style = ContextualActionStyle::destructive;
    remove.title = "Delete";
    // The model is erased before deleteRows, so the count the table reads afterwards already
    // matches. done(true) reports that the action completed.
    remove.handler = [this, &table, ip](std::function<void(bool)> done) {
      names.erase(names.begin() + ip.row);
      table.deleteRows({ip}, TableViewRowAnimation::fade);
      done(true);
    };
    return {remove};
  }
};

class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 20; ++i) cities->names.push_back("city" + std::to_string(i));
    table->setRowHeight(50);
    table->setDataSource(cities);
    table->setTableDelegate(cities);
    table->reloadData();
  }
  std::vector<std::string> visibleTexts() const {
    std::vector<std::string> texts;
    for (const auto& cell : table->visibleCells())
      texts.push_back(cell->textLabel()->text().value_or(""));
    return texts;
  }

  testing::TestEnvironment env;
  std::shared_ptr<Cities> cities = std::make_shared<Cities>();
  std::shared_ptr<TableView> table = TableView::make(Rect::make(0, 0, 390, 200));
};

TEST_F(TableViewTest, onlyRowsInViewGetCellsAndScrolledOutCellsAreReused) {
  // 20 rows × 50 = 1000.
  EXPECT_EQ(table->contentSize().height, 1000);
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"city0", "city1", "city2", "city3"}));
  EXPECT_EQ(cities->cellsMade, 4);

  table->setContentOffset({0, 500});
  // Offset 500 / 50 is row 10, and a 200-high view shows rows 10 through 13.
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"city10", "city11", "city12", "city13"}));
  EXPECT_EQ(cities->cellsMade, 4) << "cells that left the view are reused";
  EXPECT_EQ(table->cellForRow({0, 0}), nullptr);
  EXPECT_EQ(table->rectForRow({0, 11}), Rect::make(0, 550, 390, 50));
  // y 575 falls in row 11's span of 550–600.
  EXPECT_EQ(table->indexPathForRow({10, 575}), (IndexPath{0, 11}));

  table->reloadData();
  EXPECT_EQ(cities->cellsMade, 4);
}

TEST_F(TableViewTest, aSwipeDeleteRemovesTheRowAndShiftsTheRest) {
  auto before1 = table->cellForRow({0, 2});
  // Deleting row 1 moves row 2's cell up to row 1 at y 50. Only one action exists, so index 1 is
  // refused.
  ASSERT_TRUE(table->simulateSwipeAction({0, 1}, 0));
  EXPECT_EQ(table->numberOfRows(0), 19);
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"city0", "city2", "city3", "city4"}));
  EXPECT_EQ(table->cellForRow({0, 1}), before1) << "the surviving cell moves up with its row";
  EXPECT_EQ(table->cellForRow({0, 1})->frame().y(), 50);
  EXPECT_FALSE(table->simulateSwipeAction({0, 0}, 1));

  table->simulateSelectRow({0, 1});
  EXPECT_EQ(cities->selected, (std::vector<IndexPath>{{0, 1}}));
}

TEST_F(TableViewTest, anUpdateThatDoesNotMatchTheModelReloadsEverything) {
  foundation::ConsoleCapture console;
  cities->names.erase(cities->names.begin(), cities->names.begin() + 2);
  table->beginUpdates();
  // The model lost two rows but only one deletion is announced, so the count no longer matches
  // when the outermost endUpdates applies it.
  table->deleteRows({{0, 0}}, TableViewRowAnimation::automatic);  // two rows went, one is announced
  EXPECT_EQ(table->numberOfRows(0), 20) << "nothing applies before the outermost end";
  table->endUpdates();
  EXPECT_EQ(table->numberOfRows(0), 18);
  EXPECT_EQ(visibleTexts().front(), "city2");
  // On that mismatch the table reloads every row and logs that it is doing so.
  EXPECT_TRUE(console.contains("reloading all rows"));
}

TEST_F(TableViewTest, theTableDoesNotKeepItsDataSourceAlive) {
  std::weak_ptr<Cities> weak = cities;
  cities.reset();
  EXPECT_TRUE(weak.expired());
  table->reloadData();
  // With the data source gone, a reload produces no cells.
  EXPECT_TRUE(table->visibleCells().empty());
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

TEST_F(TableViewTest, aRowSwipedPastHalfItsButtonsOpensAndATapElsewhereClosesIt) {
  // Short of half the button: the row closes again.
  table->swipeRow({0, 1}, 30);
  // 30 points is short of half the button, so endSwipe closes the row back to x 0.
  EXPECT_EQ(table->cellForRow({0, 1})->frame().x(), -30);
  table->endSwipe();
  EXPECT_FALSE(table->rowShowingSwipeActions());
  EXPECT_EQ(table->cellForRow({0, 1})->frame().x(), 0);

  // A sideways drag in the window: past half, the row opens fully; a vertical drag is a scroll.
  EXPECT_FALSE(table->takesDrag({100, 75}, {-2, 10}));
  // (100, 75) lies in row 1. A movement of (-2, 10) is mostly vertical and left to scrolling,
  // while (-10, 2) is sideways and taken as a swipe.
  ASSERT_TRUE(table->takesDrag({100, 75}, {-10, 2}));
  table->dragMoved({-50, 0});
  table->dragEnded({-50, 0});
  ASSERT_EQ(table->rowShowingSwipeActions(), (IndexPath{0, 1}));
  EXPECT_DOUBLE_EQ(table->swipeOffset(), TableView::kSwipeButtonWidth);
  ASSERT_EQ(table->swipeActionButtons().size(), 1u);
  EXPECT_EQ(table->swipeActionButtons()[0]->frame().width(), TableView::kSwipeButtonWidth);

  // While it is open a tap on another row only closes it.
  table->touchEnded({100, 125}, true);
  EXPECT_FALSE(table->rowShowingSwipeActions());
  EXPECT_TRUE(cities->selected.empty());
  // A reload closes an open row too.
  table->showSwipeActions({0, 0});
  table->reloadData();
  EXPECT_FALSE(table->rowShowingSwipeActions());
}

TEST_F(TableViewTest, theSwipeButtonRunsItsActionAndAFadingRowIsReusedOnlyAfterTheFade) {
  table->showSwipeActions({0, 0});
  auto leaving = table->cellForRow({0, 0});
  // The button runs the destructive handler, which removes city0 from the model.
  table->swipeActionButtons()[0]->sendActions(ControlEvent::touchUpInside);
  EXPECT_EQ(cities->names.front(), "city1");
  EXPECT_FALSE(table->rowShowingSwipeActions());
  // The deleted row's cell fades where it was and takes no touches meanwhile.
  EXPECT_EQ(leaving->superview().get(), table.get());
  EXPECT_FALSE(leaving->isUserInteractionEnabled());
  // The fading cell stays out of the reuse pool until kFadeSeconds have passed.
  EXPECT_EQ(table->dequeueReusableCell("city"), nullptr);
  env.advance(TableView::kFadeSeconds);
  EXPECT_EQ(table->dequeueReusableCell("city"), leaving);
}

}  // namespace
}  // namespace corvane::ui

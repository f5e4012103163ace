#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace corvane::ui {

class TableView;

struct IndexPath {
  int section = 0;
  int row = 0;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

enum class ContextualActionStyle { normal, destructive };

// How a swipe action's button comes in: it grows from `initialScale` to its full size over
// `durationSeconds` once `threshold` (a fraction) of its width is in view, and shrinks back
// when the row closes below that.
struct SwipeScaleTransition {
  double durationSeconds = 0.15;
  double initialScale = 0.8;
  double threshold = 0.5;
};

// A swipe action on a row: a button under the row's trailing edge, shown by a drag to the left.
// The handler gets a completion to call with whether it acted.
struct ContextualAction {
  ContextualActionStyle style = ContextualActionStyle::normal;
  std::string title;
  // The button's picture, drawn at its own size in the middle (above the title, if any).
  std::shared_ptr<const Image> image;
  std::optional<Color> backgroundColor;
  // The row closes as soon as the action is tapped (before the handler runs).
  bool hidesWhenSelected = false;
  std::optional<SwipeScaleTransition> transition;
  std::function<void(std::function<void(bool)> completion)> handler;
};

// Supplies the rows. Held weakly by the table view.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath indexPath) = 0;
};

// Hears about selection and supplies heights and swipe actions. Held weakly. A table's
// delegate also receives its scroll callbacks.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  // nullopt: the table's rowHeight.
  virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual std::vector<ContextualAction> trailingSwipeActions(TableView&, IndexPath) { return {}; }
};

enum class TableViewRowAnimation { none, fade, right, left, top, bottom, automatic };

// A scrolling list of rows with reusable cells. The table asks its data source for the cells
// of the rows in view only; a cell that scrolls out or is reloaded goes to the reuse pool of
// its identifier. Inserts and deletes are checked against the data source's new count; a
// mismatch is a programmer's mistake and the table reloads everything instead (with a console
// line) rather than showing wrong rows.
class TableView : public ScrollView {
 public:
  static std::shared_ptr<TableView> make(Rect frame = {});

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
  // Also becomes the scroll delegate.
  void setTableDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  std::optional<Color> separatorColor;
  bool allowsSelection = true;

  // Cells for `identifier` are made by `factory` when the pool is empty.
  void registerCell(const std::string& identifier,
                    std::function<std::shared_ptr<TableViewCell>()> factory);
  // A pooled cell, else a fresh one from the registered factory; nullptr when neither exists.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

  // Rows leave by `animation`: with fade the leaving cell stays where it was and fades out over
  // kFadeSeconds (it takes no touches meanwhile and is reused only afterwards); the others
  // move at once.
  static constexpr double kFadeSeconds = 0.3;
  void reloadData();
  void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation);
  // Row changes between begin and end are checked and shown once, at the outermost end.
  void beginUpdates();
  void endUpdates();

  int numberOfSections() const { return static_cast<int>(rowCounts_.size()); }
  int numberOfRows(int section) const;
  // Cells of the rows in view, top to bottom.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // The cell of a row in view; nullptr otherwise.
  std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  std::optional<IndexPath> indexPathForRow(Point point) const;
  Rect rectForRow(IndexPath indexPath) const;

  // A user's tap on a row: the delegate's didSelectRow.
  void simulateSelectRow(IndexPath indexPath);
  // The delegate's trailing swipe actions for a row.
  std::vector<ContextualAction> trailingSwipeActions(IndexPath indexPath);
  // Runs the swipe action at `index`; false when there is none.
  bool simulateSwipeAction(IndexPath indexPath, std::size_t index);

  // ---- Swiping a row open. One row at a time shows its actions; the row moves left by the
  // width the finger moved (at most the buttons' width, kSwipeButtonWidth each) and opens
  // fully, or closes, when let go past, or short of, half of it. A row without actions does
  // not move. Reloads, updates and scrolling the row out of view close it; while one is open, a tap
  // anywhere else in the table only closes it.
  static constexpr double kSwipeButtonWidth = 74;
  // Follows a finger that has moved `distance` points to the left (negative: to the right)
  // from where the row was when it was touched.
  void swipeRow(IndexPath indexPath, double distance);
  // The finger let go.
  void endSwipe();
  void showSwipeActions(IndexPath indexPath);
  void hideSwipeActions();
  std::optional<IndexPath> rowShowingSwipeActions() const { return swipedRow_; }
  // How far the open row has moved, in points.
  double swipeOffset() const { return swipeOffset_; }
  // The buttons of the open row's actions, left to right; empty when no row is open.
  std::vector<std::shared_ptr<Button>> swipeActionButtons() const;

  // A touch: a tap on a row selects it (or closes the open row); a sideways drag over a row
  // swipes it.
  bool handlesTouches() const override { return true; }
  std::shared_ptr<View> hitTest(Point point) override;
  void touchEnded(Point point, bool inside) override;
  bool takesDrag(Point start, Point translation) override;
  void dragMoved(Point translation) override;
  void dragEnded(Point translation) override;
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void deselectRow(IndexPath indexPath, bool animated);

  void layoutSubviews() override;

 protected:
  explicit TableView(Rect frame) : ScrollView(frame) {}
  void contentOffsetDidChange() override;

 private:
  void readCounts();
  void applyUpdates();
  bool updatesAreConsistent();
  void layoutVisibleRows();
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void fadeOut(const std::shared_ptr<TableViewCell>& cell);
  double heightOf(IndexPath indexPath);
  void placeSwipeActions();
  void scaleSwipeButtons(bool animated);

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  double rowHeight_ = 44;
  std::vector<int> rowCounts_;
  std::vector<std::vector<double>> rowTops_;  // per section, row top offsets
  std::vector<std::vector<double>> rowHeights_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
  int updateDepth_ = 0;
  // Row changes waiting for the outermost endUpdates: deletes and reloads by old index paths,
  // inserts by new ones.
  std::vector<IndexPath> pendingDeletes_;
  std::vector<IndexPath> pendingInserts_;
  std::vector<IndexPath> pendingReloads_;
  bool pendingFade_ = false;
  bool loaded_ = false;
  std::optional<IndexPath> selected_;

  std::optional<IndexPath> swipedRow_;
  double swipeOffset_ = 0;
  std::vector<ContextualAction> swipeActions_;
  std::shared_ptr<View> swipeView_;
  std::vector<std::shared_ptr<Button>> swipeButtons_;
  // The row a drag in the window swipes, and how far it had moved when the drag began.
  std::optional<IndexPath> dragRow_;
  double dragBase_ = 0;
};

}  // namespace corvane::ui

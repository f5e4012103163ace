#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A swipe action on a row. The handler gets a completion to call with whether it acted.
struct ContextualAction {
  ContextualActionStyle style = ContextualActionStyle::normal;
  std::string title;
  std::optional<Color> backgroundColor;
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
  double heightOf(IndexPath indexPath);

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
  bool loaded_ = false;
  std::optional<IndexPath> selected_;
};

}  // namespace corvane::ui

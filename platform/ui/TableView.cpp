/*
 * Lays rows out as one contiguous column, asks the data source only for cells whose rects
 * intersect the bounds, and recycles the rest into per-identifier pools. readCounts caches every
 * row's top and height, which layoutVisibleRows, rectForRow and the hit lookups read, so it must
 * run after any count change. Inserts, deletes and reloads are queued and checked against the data
 * source's new counts at the outermost endUpdates. They are then applied by remapping surviving
 * cells to their new index paths. A mismatch, or a table not yet loaded, falls back to reloadData,
 * as does the first layout.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::ui {

std::shared_ptr<TableView> TableView::make(Rect frame) {
  return std::shared_ptr<TableView>(new TableView(frame));
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // The cached counts belong to the old source, so the next layoutSubviews does a full reload.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setTableDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
  tableDelegate_ = delegate;
  setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
}

void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  if (loaded_) {
    readCounts();
    layoutVisibleRows();
  }
}

void TableView::registerCell(const std::string& identifier,
                             std::function<std::shared_ptr<TableViewCell>()> factory) {
  factories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  // operator[] creates an empty pool for an unseen identifier; the most recently recycled cell is
  // handed out first and reset with prepareForReuse.
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = std::move(pool.back());
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = factories_.find(identifier);
  // A missing or empty factory yields nullptr, which layoutVisibleRows treats as a row without a
  // cell.
  return it != factories_.end() && it->second ? it->second() : nullptr;
}

double TableView::heightOf(IndexPath indexPath) {
  if (auto d = tableDelegate()) {
    if (auto h = d->heightForRow(*this, indexPath)) return *h;
  }
  return rowHeight_;
}

// Rows are stacked with no gap between sections, and negative counts from the data source count as
// zero. For example, section 0 with two 44-point rows and section 1 with one 60-point row give
// tops of 0, 44 and 88 and a content height of 148.
void TableView::readCounts() {
  auto ds = dataSource();
  const int sections = ds ? std::max(ds->numberOfSections(*this), 0) : 0;
  rowCounts_.assign(static_cast<std::size_t>(sections), 0);
  rowTops_.assign(static_cast<std::size_t>(sections), {});
  rowHeights_.assign(static_cast<std::size_t>(sections), {});
  double y = 0;
  for (int s = 0; s < sections; ++s) {
    const int rows = std::max(ds->numberOfRows(*this, s), 0);
    rowCounts_[static_cast<std::size_t>(s)] = rows;
    for (int r = 0; r < rows; ++r) {
      const double h = heightOf({s, r});
      rowTops_[static_cast<std::size_t>(s)].push_back(y);
      rowHeights_[static_cast<std::size_t>(s)].push_back(h);
      y += h;
    }
  }
  setContentSize({bounds().width(), y});
}

int TableView::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return rowCounts_[static_cast<std::size_t>(section)];
}

Rect TableView::rectForRow(IndexPath ip) const {
  // An out-of-range row, or a row in a missing section (which has zero rows), gives an empty rect.
  if (ip.row < 0 || ip.row >= numberOfRows(ip.section)) return {};
  const auto s = static_cast<std::size_t>(ip.section);
  const auto r = static_cast<std::size_t>(ip.row);
  return Rect::make(0, rowTops_[s][r], bounds().width(), rowHeights_[s][r]);
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // A cell with an empty reuse identifier is taken out of the view and not kept.
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::fadeOut(const std::shared_ptr<TableViewCell>& cell) {
  auto fade = BasicAnimation::make("opacity");
  fade->fromValue = 1;
  fade->toValue = 0;
  fade->duration = kFadeSeconds;
  // A forwards fill with removedOnCompletion off holds the cell at zero opacity until the delayed
  // block removes the animation.
  fade->fillMode = FillMode::forwards;
  fade->removedOnCompletion = false;
  cell->layer().add(fade, "fade");
  cell->setUserInteractionEnabled(false);
  // Over the row that moves into its place, which shows through as it fades.
  bringSubviewToFront(cell);
  std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
  // The block keeps the cell alive but holds the table only weakly. The cell is no longer in
  // visible_, so only this block returns it to the pool, or just detaches it when the table is
  // gone.
  foundation::MainLoop::main().asyncAfter(kFadeSeconds, [weak, cell] {
    cell->layer().removeAnimation("fade");
    cell->setUserInteractionEnabled(true);
    if (auto table = weak.lock()) {
      table->recycle(cell);
    } else {
      cell->removeFromSuperview();
    }
  });
}

void TableView::reloadData() {
  // Keeps the table alive while the data source and delegate callbacks run inside
  // layoutVisibleRows.
  auto self = weak_from_this().lock();
  hideSwipeActions();
  auto old = std::move(visible_);
  visible_.clear();
  for (const auto& [ip, cell] : old) recycle(cell);
  pendingDeletes_.clear();
  pendingInserts_.clear();
  pendingReloads_.clear();
  pendingFade_ = false;
  readCounts();
  loaded_ = true;
  layoutVisibleRows();
}

void TableView::layoutVisibleRows() {
  auto ds = dataSource();
  const Rect view = bounds();
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  std::vector<IndexPath> wanted;
  // Scans every row, so the cost grows with the total row count, not just with the rows in view.
  for (int s = 0; s < numberOfSections(); ++s) {
    for (int r = 0; r < numberOfRows(s); ++r) {
      if (rectForRow({s, r}).intersects(view)) wanted.push_back({s, r});
    }
  }
  // A swiped row that scrolls out closes.
  if (swipedRow_ && std::find(wanted.begin(), wanted.end(), *swipedRow_) == wanted.end()) {
    hideSwipeActions();
  }
  for (auto& [ip, cell] : visible_) {
    if (std::find(wanted.begin(), wanted.end(), ip) != wanted.end()) {
      kept.emplace(ip, std::move(cell));
    } else {
      recycle(cell);
    }
  }
  visible_ = std::move(kept);
  for (const auto& ip : wanted) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) {
      auto cell = ds ? ds->cellForRow(*this, ip) : nullptr;
      // A data source that returns no cell leaves that row blank; it is asked again on the next
      // layout.
      if (!cell) continue;
      it = visible_.emplace(ip, std::move(cell)).first;
      addSubview(it->second);
      if (auto d = tableDelegate()) d->willDisplayCell(*this, *it->second, ip);
    }
    // Every shown cell is re-framed on each pass: only the swiped row is shifted left by the open
    // offset. Selection is reapplied because a reused cell may carry another row's state.
    it->second->setFrame(rectForRow(ip).offsetBy(swipedRow_ == ip ? -swipeOffset_ : 0, 0));
    it->second->setSelected(selected_ == ip);
  }
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (!loaded_) {
    reloadData();
  } else {
    layoutVisibleRows();
  }
}

void TableView::contentOffsetDidChange() {
  if (loaded_) layoutVisibleRows();
}

// Each single change is its own begin/end pair, so it applies at once, or joins the batch when
// called inside an outer beginUpdates. The animation argument is ignored.
void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  beginUpdates();
  pendingReloads_.insert(pendingReloads_.end(), rows.begin(), rows.end());
  endUpdates();
}

void TableView::insertRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  beginUpdates();
  pendingInserts_.insert(pendingInserts_.end(), rows.begin(), rows.end());
  endUpdates();
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation) {
  beginUpdates();
  pendingDeletes_.insert(pendingDeletes_.end(), rows.begin(), rows.end());
  if (animation == TableViewRowAnimation::fade) pendingFade_ = true;
  endUpdates();
}

void TableView::beginUpdates() {
  ++updateDepth_;
}

void TableView::endUpdates() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  applyUpdates();
}

// Checks each section: no duplicate deleted or inserted rows, deletes within the old count,
// inserts within the new count, and old rows minus deletes plus inserts equal to the new count.
// For example, 5 old rows with deletes {1, 3} and insert {0} require the data source to report 4.
// The number of sections must not change; reloads are not checked.
bool TableView::updatesAreConsistent() {
  auto ds = dataSource();
  if (!ds) return false;
  if (ds->numberOfSections(*this) != numberOfSections()) return false;
  for (int s = 0; s < numberOfSections(); ++s) {
    auto count = [s](const std::vector<IndexPath>& v) {
      std::vector<int> rows;
      for (const auto& ip : v) {
        if (ip.section == s) rows.push_back(ip.row);
      }
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    const auto deleted = count(pendingDeletes_);
    const auto inserted = count(pendingInserts_);
    const int oldRows = numberOfRows(s);
    const int newRows = ds->numberOfRows(*this, s);
    if (std::adjacent_find(deleted.begin(), deleted.end()) != deleted.end()) return false;
    if (std::adjacent_find(inserted.begin(), inserted.end()) != inserted.end()) return false;
    if (!deleted.empty() && (deleted.front() < 0 || deleted.back() >= oldRows)) return false;
    if (!inserted.empty() && (inserted.front() < 0 || inserted.back() >= newRows)) return false;
    if (oldRows - static_cast<int>(deleted.size()) + static_cast<int>(inserted.size()) != newRows)
      return false;
  }
  // Entries naming a section outside the table are skipped by the per-section counts above, so
  // they are rejected here.
  for (const auto& ip : pendingDeletes_) {
    if (ip.section < 0 || ip.section >= numberOfSections()) return false;
  }
  for (const auto& ip : pendingInserts_) {
    if (ip.section < 0 || ip.section >= numberOfSections()) return false;
  }
  return true;
}

void TableView::applyUpdates() {
  if (!loaded_) {
    reloadData();
    return;
  }
  auto self = weak_from_this().lock();
  hideSwipeActions();
  // Taken before the check, so a rejected batch does not leave fade set for the next one.
  const bool fade = std::exchange(pendingFade_, false);
  if (!updatesAreConsistent()) {
    foundation::Console::print(
        "TableView: row updates do not match the data source's counts; reloading all rows");
    reloadData();
    return;
  }
  // Move the surviving cells to their new index paths: deletes count by old rows, inserts
  // by new rows; deleted and reloaded rows give their cells back to the pool.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  for (auto& [ip, cell] : visible_) {
    const auto has = [&path = ip](const std::vector<IndexPath>& v) {
      return std::find(v.begin(), v.end(), path) != v.end();
    };
    if (has(pendingDeletes_) && fade) {
      // The fading cell is left out of visible_; its return to the pool waits for fadeOut's
      // delayed block.
      fadeOut(cell);
      continue;
    }
    if (has(pendingDeletes_) || has(pendingReloads_)) {
      recycle(cell);
      continue;
    }
    int row = ip.row;
    for (const auto& d : pendingDeletes_) {
      if (d.section == ip.section && d.row < ip.row) --row;
    }
    std::vector<int> inserts;
    for (const auto& i : pendingInserts_) {
      if (i.section == ip.section) inserts.push_back(i.row);
    }
    std::sort(inserts.begin(), inserts.end());
    // Old row 4 with row 1 deleted becomes 3; inserts {0, 3}, taken in ascending order, raise it
    // to 4 and then, since 3 <= 4, to 5.
    for (int i : inserts) {
      if (i <= row) ++row;
    }
    moved.emplace(IndexPath{ip.section, row}, std::move(cell));
  }
  visible_ = std::move(moved);
  if (selected_ && std::find(pendingDeletes_.begin(), pendingDeletes_.end(), *selected_) !=
                       pendingDeletes_.end()) {
    selected_.reset();
  }
  pendingDeletes_.clear();
  pendingInserts_.clear();
  pendingReloads_.clear();
  // Counts and row rects are re-read only after remapping. layoutVisibleRows then frames the moved
  // cells and asks for cells for newly shown rows.
  readCounts();
  layoutVisibleRows();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [ip, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (const auto& [ip, cell] : visible_) paths.push_back(ip);
  return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [ip, c] : visible_) {
    if (c.get() == &cell) return ip;
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) const {
  for (int s = 0; s < numberOfSections(); ++s) {
    for (int r = 0; r < numberOfRows(s); ++r) {
      const Rect rect = rectForRow({s, r});
      // Only y is tested, against each row's half-open span; a point below the last row gives
      // nullopt.
      if (point.y >= rect.minY() && point.y < rect.maxY()) return IndexPath{s, r};
    }
  }
  return std::nullopt;
}

void TableView::simulateSelectRow(IndexPath indexPath) {
  // Ignored when selection is off or the row does not exist; selecting the already selected row
  // still reaches the delegate.
  if (!allowsSelection || indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section))
    return;
  auto self = weak_from_this().lock();
  if (selected_) {
    if (auto old = cellForRow(*selected_)) old->setSelected(false);
  }
  selected_ = indexPath;
  if (auto cell = cellForRow(indexPath)) cell->setSelected(true);
  if (auto d = tableDelegate()) d->didSelectRow(*this, indexPath);
}

void TableView::deselectRow(IndexPath indexPath, bool) {
  if (selected_ != indexPath) return;
  selected_.reset();
  if (auto cell = cellForRow(indexPath)) cell->setSelected(false);
}

std::vector<ContextualAction> TableView::trailingSwipeActions(IndexPath indexPath) {
  auto d = tableDelegate();
  return d ? d->trailingSwipeActions(*this, indexPath) : std::vector<ContextualAction>{};
}

bool TableView::simulateSwipeAction(IndexPath indexPath, std::size_t index) {
  auto actions = trailingSwipeActions(indexPath);
  if (index >= actions.size() || !actions[index].handler) return false;
  auto self = weak_from_this().lock();
  // The handler gets a completion that ignores its argument.
  actions[index].handler([](bool) {});
  return true;
}

}  // namespace corvane::ui

/*
 * Lays out a sheet's panel. Rows are recorded in rows_ in the order they are added, and layoutRows
 * stacks them from the top and answers the height the panel needs. layoutSubviews places the panel
 * by placement: fill gives it the whole bounds over a clear backdrop. Centre and bottom cap its
 * width by maxPanelWidth and its height by the view, both less padding.
 */
#include "platform/ui/SheetView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/SystemSheet.h"

namespace corvane::ui {

std::shared_ptr<SheetView> SheetView::make(Rect frame, Placement placement, double maxPanelWidth) {
  auto sheet = std::shared_ptr<SheetView>(new SheetView(frame, placement, maxPanelWidth));
  // Subviews link back to their superview weakly: added once the sheet is owned.
  sheet->addSubview(sheet->panel_);
  // The constructor stores the placement but sets no backdrop colour; setPlacement sets it and
  // asks for layout.
  sheet->setPlacement(placement);
  return sheet;
}

SheetView::SheetView(Rect frame, Placement placement, double maxPanelWidth)
    : View(frame),
      placement_(placement),
      maxPanelWidth_(maxPanelWidth),
      panel_(SystemSheet::makePanel({})) {}

void SheetView::setPlacement(Placement placement) {
  placement_ = placement;
  setBackgroundColor(placement == Placement::fill ? Color::clear() : SystemSheet::dimColor());
  setNeedsLayout();
}

void SheetView::addText(std::shared_ptr<Label> label) {
  panel_->addSubview(label);
  // The text flag marks a label row; layoutRows relies on it to treat the row's only view as a
  // Label.
  rows_.push_back({{std::move(label)}, true});
  setNeedsLayout();
}

void SheetView::addKey(std::shared_ptr<Button> key) {
  panel_->addSubview(key);
  rows_.push_back({{std::move(key)}, false});
  setNeedsLayout();
}

void SheetView::addKeyPair(std::shared_ptr<Button> left, std::shared_ptr<Button> right) {
  panel_->addSubview(left);
  panel_->addSubview(right);
  rows_.push_back({{std::move(left), std::move(right)}, false});
  setNeedsLayout();
}

double SheetView::layoutRows(double width) {
  const double inner = width - 2 * kPadding;
  double y = kPadding;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (i > 0) y += kSpacing;
    if (row.text) {
      auto& label = static_cast<Label&>(*row.views.front());
      // The label gets the row's width before SystemSheet::heightFor is asked, then is resized to
      // the height it answers.
      label.setFrame(Rect::make(kPadding, y, inner, label.frame().height()));
      const double height = SystemSheet::heightFor(label);
      label.setFrame(Rect::make(kPadding, y, inner, height));
      y += height;
      continue;
    }
    const double count = static_cast<double>(row.views.size());
    // Keys split the inner width after the gaps, rounded down. Example: a panel 300 wide has 268
    // inside; a pair gets floor((268 - 10) / 2) = 129 each, a single key 268.
    const double keyWidth = std::floor((inner - (count - 1) * kSpacing) / count);
    double x = kPadding;
    for (const auto& key : row.views) {
      key->setFrame(Rect::make(x, y, keyWidth, SystemSheet::kKeyHeight));
      x += keyWidth + kSpacing;
    }
    y += SystemSheet::kKeyHeight;
  }
  // Padding below the last row as well as above the first.
  return y + kPadding;
}

void SheetView::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  if (placement_ == Placement::fill) {
    // The answer is unused here: the panel fills the bounds whatever the rows need.
    layoutRows(b.width());
    panel_->setFrame(b);
    return;
  }
  // Example: bounds 400 by 800 with a cap of 320 give a panel 320 wide at x = round(80 / 2) = 40.
  const double width = std::min(maxPanelWidth_, b.width() - 2 * kPadding);
  const double height = std::min(layoutRows(width), b.height() - 2 * kPadding);
  const double x = std::round((b.width() - width) / 2);
  const double y = placement_ == Placement::centre ? std::round((b.height() - height) / 2)
                                                   : b.height() - kPadding - height;
  panel_->setFrame(Rect::make(x, y, width, height));
}

}  // namespace corvane::ui

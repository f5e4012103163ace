/*
 * Builds a table row whose subviews appear lazily. make() calls setUp(), which adds one content
 * view pinned to the cell's edges, and each label getter creates its label inside that view on
 * first request. layoutSubviews gives the text label the full height, or the top half once a
 * detail label exists, with the detail label in the bottom half.
 */
#include "platform/ui/TableViewCell.h"

namespace corvane::ui {

std::shared_ptr<TableViewCell> TableViewCell::make(std::string reuseIdentifier,
                                                   TableViewCellStyle style) {
  auto cell = std::shared_ptr<TableViewCell>(new TableViewCell(std::move(reuseIdentifier), style));
  cell->setUp();
  return cell;
}

TableViewCell::TableViewCell(std::string reuseIdentifier, TableViewCellStyle style)
    : View(Rect::make(0, 0, 320, 44)),
      reuseIdentifier_(std::move(reuseIdentifier)),
      style_(style) {}

void TableViewCell::setUp() {
  // Repeat calls do nothing, so the getters may call setUp even after make() or a subclass factory
  // already did.
  if (contentView_) return;
  contentView_ = View::make(bounds());
  contentView_->setPinnedToSuperviewEdges(true);
  addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    setUp();
    textLabel_ = Label::make(Rect::make(16, 0, bounds().width() - 32, bounds().height()));
    contentView_->addSubview(textLabel_);
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // A basic cell never gets a detail label; callers receive null and must check for it.
  if (style_ == TableViewCellStyle::basic) return nullptr;
  if (!detailTextLabel_) {
    setUp();
    detailTextLabel_ = Label::make(
        Rect::make(16, bounds().height() / 2, bounds().width() - 32, bounds().height() / 2));
    detailTextLabel_->setFont(Font::system(12));
    contentView_->addSubview(detailTextLabel_);
  }
  return detailTextLabel_;
}

void TableViewCell::prepareForReuse() {
  selected_ = false;
  setHidden(false);
  setAlpha(1);
  setTransform(AffineTransform::identity());
  layer().removeAllAnimations();
}

void TableViewCell::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  if (style_ == TableViewCellStyle::basic || !detailTextLabel_) {
    if (textLabel_) textLabel_->setFrame(Rect::make(16, 0, b.width() - 32, b.height()));
  } else {
    if (textLabel_) textLabel_->setFrame(Rect::make(16, 0, b.width() - 32, b.height() / 2));
    detailTextLabel_->setFrame(Rect::make(16, b.height() / 2, b.width() - 32, b.height() / 2));
  }
}

}  // namespace corvane::ui

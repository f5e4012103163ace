/*
 * Moves the base label's text rectangle up or down within the bounds according to the stored
 * alignment, and drawText draws through that moved rectangle.
 */
#include "Corvane/shell/VerticalAlignmentLabel.h"

namespace corvane::app {

std::shared_ptr<VerticalAlignmentLabel> VerticalAlignmentLabel::make(ui::Rect frame) {
  return std::shared_ptr<VerticalAlignmentLabel>(new VerticalAlignmentLabel(frame));
}

void VerticalAlignmentLabel::setVerticalTextAlignment(VerticalTextAlignment alignment) {
  verticalTextAlignment_ = alignment;
  setNeedsDisplay();
}

ui::Rect VerticalAlignmentLabel::textRect(ui::Rect bounds, int numberOfLines) const {
  // The height comes from the base label and only the y origin is replaced; with bounds y 0 and
  // height 40 and a text height of 20, centre gives y 10 and bottom gives y 20.
  ui::Rect rect = ui::Label::textRect(bounds, numberOfLines);
  switch (verticalTextAlignment_) {
    case VerticalTextAlignment::top:
      rect.origin.y = bounds.y();
      break;
    case VerticalTextAlignment::center:
      rect.origin.y = bounds.y() + (bounds.height() - rect.height()) * 0.5;
      break;
    case VerticalTextAlignment::bottom:
      rect.origin.y = bounds.y() + bounds.height() - rect.height();
      break;
  }
  return rect;
}

void VerticalAlignmentLabel::drawText(ui::Rect rect) {
  ui::Label::drawText(textRect(rect, numberOfLines()));
}

}  // namespace corvane::app

#pragma once

#include <memory>

#include "platform/ui/Label.h"

namespace corvane::app {

// A label that draws its text at the top, the centre (the default) or the bottom of its
// bounds. The main screen's location labels are of this class. Main thread.
class VerticalAlignmentLabel : public ui::Label {
 public:
  enum class VerticalTextAlignment { top, center, bottom };

  static std::shared_ptr<VerticalAlignmentLabel> make(ui::Rect frame = {});

  VerticalTextAlignment verticalTextAlignment() const { return verticalTextAlignment_; }
  // Every write asks for a redraw, also when the value does not change.
  void setVerticalTextAlignment(VerticalTextAlignment alignment);

  // The label's own text rectangle moved to the top, centre or bottom of `bounds`.
  ui::Rect textRect(ui::Rect bounds, int numberOfLines) const override;
  void drawText(ui::Rect rect) override;

  // Set false at creation and read by nothing; kept for scenes that set them.
  bool top = false;
  bool bottom = false;

 protected:
  explicit VerticalAlignmentLabel(ui::Rect frame) : ui::Label(frame) {}

 private:
  VerticalTextAlignment verticalTextAlignment_ = VerticalTextAlignment::center;
};

}  // namespace corvane::app

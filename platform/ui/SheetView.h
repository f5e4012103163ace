#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace corvane::ui {

// The view of a system sheet (see SystemSheet): a dimmed backdrop holding one panel whose rows
// stack from the top, each as wide as the panel less its padding: texts (as high as their
// lines need) and keys (alone, or two side by side). The panel sits in the middle (an alert),
// along the bottom (a sheet), or fills the view (the content of a popover, with no backdrop).
// A tap on the backdrop runs its action. Main thread only.
class SheetView : public View {
 public:
  enum class Placement { centre, bottom, fill };
  static constexpr double kPadding = 16;
  static constexpr double kSpacing = 10;

  static std::shared_ptr<SheetView> make(Rect frame, Placement placement, double maxPanelWidth);

  Placement placement() const { return placement_; }
  void setPlacement(Placement placement);
  const std::shared_ptr<View>& panel() const { return panel_; }

  // Rows are added top to bottom.
  void addText(std::shared_ptr<Label> label);
  void addKey(std::shared_ptr<Button> key);
  void addKeyPair(std::shared_ptr<Button> left, std::shared_ptr<Button> right);
  void setBackdropTapAction(std::function<void()> action) { setTapAction(std::move(action)); }

  void layoutSubviews() override;

 private:
  SheetView(Rect frame, Placement placement, double maxPanelWidth);
  struct Row {
    std::vector<std::shared_ptr<View>> views;
    bool text = false;
  };
  // Lays the rows out for a panel `width` wide; answers the panel's height.
  double layoutRows(double width);

  Placement placement_;
  double maxPanelWidth_;
  std::shared_ptr<View> panel_;
  std::vector<Row> rows_;
};

}  // namespace corvane::ui

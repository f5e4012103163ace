#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::maps {

// The bubble above a selected annotation: its title, its subtitle below when there is one,
// the annotation view's left and right accessories beside them, and a tail that points down to
// the pin. A night-sky panel with a light pixel border and pixel-font text. The map view makes,
// places and owns it while an annotation is selected; main thread only.
class CalloutView : public ui::View {
 public:
  // Between the border's outside and the texts and accessories: the inset the app's other
  // boxes of text keep (the chart's selection box, the search field), so the texts
  // never look pressed against the border.
  static constexpr double kPadding = 8;
  static constexpr double kTailHeight = 6;
  static constexpr double kMinimumWidth = 96;

  static std::shared_ptr<CalloutView> make();

  // Shows these texts and accessories and takes the size they need, at most `maximumWidth`
  // points wide (longer texts end in an ellipsis). The accessories become subviews.
  void configure(std::optional<std::string> title, std::optional<std::string> subtitle,
                 std::shared_ptr<ui::View> left, std::shared_ptr<ui::View> right,
                 double maximumWidth);

  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitle_; }
  const std::shared_ptr<ui::View>& leftAccessory() const { return left_; }
  const std::shared_ptr<ui::View>& rightAccessory() const { return right_; }
  // Where the tail's tip is, along the bottom edge, in the callout's coordinates.
  void setTailX(double x);

  void layoutSubviews() override;

 private:
  CalloutView();

  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> subtitle_;
  std::shared_ptr<ui::ImageView> tail_;
  std::shared_ptr<ui::View> left_;
  std::shared_ptr<ui::View> right_;
  double tailX_ = 0;
};

}  // namespace corvane::maps

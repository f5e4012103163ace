#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace corvane::ui {

enum class ActivityIndicatorStyle { medium, large };

// A spinner. It turns while animating; when `hidesWhenStopped` (the default) it is hidden
// whenever it is stopped.
class ActivityIndicatorView : public View {
 public:
  static std::shared_ptr<ActivityIndicatorView> make(
      Rect frame = {}, ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  ActivityIndicatorStyle style() const { return style_; }
  std::optional<Color> color() const { return color_; }
  void setColor(std::optional<Color> color);

  // Eight pixel squares round a circle; while animating, the bright one moves on twelve times
  // a second.
  void draw(Painter& painter) override;
  bool animatesContent() const override { return animating_; }

 protected:
  ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style);

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  std::optional<Color> color_;
};

}  // namespace corvane::ui

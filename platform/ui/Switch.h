#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace corvane::ui {

// An on/off switch. setOn sends nothing; a user's tap (touch up inside) flips it and sends
// valueChanged.
class Switch : public Control {
 public:
  static std::shared_ptr<Switch> make(Rect frame = {});

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  std::optional<Color> onTintColor;

  void touchEnded(Point point, bool inside) override;
  // A rounded track in the on colour or a dim one, and a square knob at its end.
  void draw(Painter& painter) override;

 protected:
  explicit Switch(Rect frame) : Control(frame) {}

 private:
  bool on_ = false;
};

}  // namespace corvane::ui

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace corvane::ui {

enum class ControlState { normal, highlighted, selected, disabled };
enum class ControlEvent {
  touchDown,
  touchUpInside,
  touchUpOutside,
  touchCancel,
  valueChanged,
  // Text fields: editing began, the text changed by typing, editing ended, and the return key.
  editingDidBegin,
  editingChanged,
  editingDidEnd,
  editingDidEndOnExit
};

// Base of the views that send actions for events (buttons, sliders, switches, page controls).
//
// A target-action is held weakly through its owner: once the owner is gone its action no
// longer runs (and is dropped). Actions added without an owner are held as long as the
// control. Sending is safe when an action removes or releases the control, or adds and
// removes actions: the list is taken before any runs.
class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  // Runs `action` for `event` while `owner` lives.
  void addTarget(const std::shared_ptr<const void>& owner, ControlEvent event, Action action);
  void addAction(ControlEvent event, Action action);
  // Drops every action of `owner` (nullptr: every action) for `event`.
  void removeTarget(const std::shared_ptr<const void>& owner, ControlEvent event);
  void removeAllTargets();
  // Number of live actions for `event` (tests).
  std::size_t actionCount(ControlEvent event) const;

  void sendActions(ControlEvent event);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // disabled, else highlighted, else selected, else normal.
  ControlState state() const;

  // Touches: down highlights and sends touchDown; up sends touchUpInside or touchUpOutside;
  // cancel sends touchCancel. A disabled control ignores touches.
  bool handlesTouches() const override { return true; }
  void touchBegan(Point point) override;
  void touchEnded(Point point, bool inside) override;
  void touchCancelled() override;
  // Down and up inside, as a finger tap.
  void simulateTouchUpInside();
  // Whether a touch that began here is still down.
  bool isTracking() const { return tracking_; }

 protected:
  explicit Control(Rect frame) : View(frame) {}
  // Enabled, selected or highlighted changed.
  virtual void stateDidChange() {}

 private:
  struct Entry {
    ControlEvent event;
    bool owned;  // false: no owner, held with the control
    std::weak_ptr<const void> owner;
    Action action;
  };
  std::vector<Entry> entries_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
};

}  // namespace corvane::ui

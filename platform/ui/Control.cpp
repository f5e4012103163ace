/*
 * Keeps target-actions as entries of event, owner and action, where an owned entry holds its owner
 * only weakly and an ownerless one lives as long as the control. Touch handling drives the flags:
 * touchBegan highlights and starts tracking, and touchEnded or touchCancelled only act while
 * tracking, so an up without a matching down sends nothing. Every change of enabled, selected or
 * highlighted calls stateDidChange and asks for a redisplay, and state() folds the three flags
 * into one value with a fixed precedence. sendActions prunes dead entries, snapshots the live
 * ones, then runs them.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace corvane::ui {

void Control::addTarget(const std::shared_ptr<const void>& owner, ControlEvent event,
                        Action action) {
  // A null owner or empty action is dropped silently, so a nullptr owner never creates an owned
  // entry.
  if (!owner || !action) return;
  entries_.push_back({event, true, owner, std::move(action)});
}

void Control::addAction(ControlEvent event, Action action) {
  if (action) entries_.push_back({event, false, {}, std::move(action)});
}

void Control::removeTarget(const std::shared_ptr<const void>& owner, ControlEvent event) {
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.event != event) return false;
    if (!owner) return true;
    // Owners match by shared ownership rather than pointer value: two shared_ptrs to the same
    // control block compare equal even if they point at different subobjects. A null owner removes
    // every entry for the event, ownerless ones included.
    return e.owned && !e.owner.owner_before(owner) && !owner.owner_before(e.owner);
  });
}

void Control::removeAllTargets() {
  entries_.clear();
}

std::size_t Control::actionCount(ControlEvent event) const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(),
      [event](const Entry& e) { return e.event == event && (!e.owned || !e.owner.expired()); }));
}

void Control::sendActions(ControlEvent event) {
  std::erase_if(entries_, [](const Entry& e) { return e.owned && e.owner.expired(); });
  // Take the list first: an action may add or remove actions, or remove and release this
  // control; `self` keeps it alive until the last action returned.
  struct Pending {
    std::shared_ptr<const void> owner;
    Action action;
  };
  std::vector<Pending> pending;
  for (const auto& e : entries_) {
    if (e.event != event) continue;
    auto owner = e.owner.lock();
    if (e.owned && !owner) continue;
    // Holding the locked owner in the snapshot keeps it alive until its action has run, even if an
    // earlier action releases it.
    pending.push_back({std::move(owner), e.action});
  }
  auto self = weak_from_this().lock();
  for (auto& p : pending) p.action(*this);
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Disabling mid-touch ends tracking, so the finger's later lift sends no touch-up or cancel
  // event.
  if (!enabled) tracking_ = false;
  stateDidChange();
  setNeedsDisplay();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
  setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
  setNeedsDisplay();
}

ControlState Control::state() const {
  // Precedence example: a disabled, highlighted and selected control reports disabled; enabled,
  // highlighted and selected reports highlighted.
  if (!enabled_) return ControlState::disabled;
  if (highlighted_) return ControlState::highlighted;
  if (selected_) return ControlState::selected;
  return ControlState::normal;
}

void Control::touchBegan(Point) {
  if (!enabled_) return;
  tracking_ = true;
  // The highlight is set before touchDown is sent, so actions see the highlighted state.
  setHighlighted(true);
  sendActions(ControlEvent::touchDown);
}

void Control::touchEnded(Point, bool inside) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActions(inside ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside);
}

void Control::touchCancelled() {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActions(ControlEvent::touchCancel);
}

void Control::simulateTouchUpInside() {
  // Keeps the control alive across both calls in case a touchDown action releases it.
  auto self = weak_from_this().lock();
  touchBegan(bounds().origin);
  touchEnded(bounds().origin, true);
}

}  // namespace corvane::ui

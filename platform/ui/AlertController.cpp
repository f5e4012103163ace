/*
 * Builds an alert or an action sheet as a SheetView. make fixes the presentation style to
 * overFullScreen. loadView adds the optional title and message and then one key per action, in
 * actions_ order. Each key reaches actionTapped through a weak reference, and actionTapped
 * dismisses the alert before running the handler. buttons_ is rebuilt on every load and shares its
 * indices with actions_.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/SheetView.h"
#include "platform/ui/SystemSheet.h"

namespace corvane::ui {

namespace {

constexpr double kAlertWidth = 300;
constexpr double kActionSheetWidth = 500;

}  // namespace

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title,
                                                       std::optional<std::string> message,
                                                       AlertControllerStyle preferredStyle) {
  auto alert = std::shared_ptr<AlertController>(
      new AlertController(std::move(title), std::move(message), preferredStyle));
  // With overFullScreen the presenter stays on screen under the dimmed backdrop.
  alert->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
  return alert;
}

AlertController::AlertController(std::optional<std::string> title,
                                 std::optional<std::string> message, AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {}

std::shared_ptr<Button> AlertController::actionButton(std::size_t index) {
  loadViewIfNeeded();
  // An index past the last action gives nullptr and never reads buttons_ out of range.
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

void AlertController::loadView() {
  const Rect frame = SystemSheet::windowBounds();
  // The alert style is centred and narrower, and the action sheet lies along the bottom and is
  // wider.
  const bool alert = style_ == AlertControllerStyle::alert;
  auto sheet =
      SheetView::make(frame, alert ? SheetView::Placement::centre : SheetView::Placement::bottom,
                      alert ? kAlertWidth : kActionSheetWidth);
  if (title_) {
    sheet->addText(
        SystemSheet::makeLabel(*title_, 18, SystemSheet::textColor(), TextAlignment::center, 0));
  }
  if (message_) {
    sheet->addText(SystemSheet::makeLabel(*message_, 14, SystemSheet::dimTextColor(),
                                          TextAlignment::center, 0));
  }
  buttons_.clear();
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    auto key = SystemSheet::makeKey(actions_[i].title(), {});
    // Only destructive actions get their own title colour; cancel and default actions look alike.
    if (actions_[i].style() == AlertActionStyle::destructive) {
      key->setTitleColor(Color::rgba8(0xff, 0x6b, 0x5e), ControlState::normal);
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The weak capture keeps a key's action from holding the controller alive; a tap after it is
    // gone does nothing.
    key->addAction(ControlEvent::touchUpInside, [weak, i](Control&) {
      if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) self->actionTapped(i);
    });
    buttons_.push_back(std::move(key));
  }
  // Two actions of an alert stand side by side; otherwise one a row.
  if (alert && buttons_.size() == 2) {
    sheet->addKeyPair(buttons_[0], buttons_[1]);
  } else {
    for (const auto& key : buttons_) sheet->addKey(key);
  }
  setView(sheet);
}

void AlertController::actionTapped(std::size_t index) {
  // The handler runs after the alert has begun to go, as on the phone; it may present again.
  auto self = shared_from_this();
  // Copied before dismissing, so the handler gets an action independent of actions_.
  const AlertAction action = actions_[index];
  dismiss(true);
  if (action.handler()) action.handler()(action);
}

}  // namespace corvane::ui

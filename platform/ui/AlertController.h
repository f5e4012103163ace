#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

enum class AlertControllerStyle { actionSheet, alert };
enum class AlertActionStyle { defaultStyle, cancel, destructive };

class AlertAction {
 public:
  using Handler = std::function<void(const AlertAction&)>;
  AlertAction(std::string title, AlertActionStyle style, Handler handler = {})
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  const Handler& handler() const { return handler_; }

 private:
  std::string title_;
  AlertActionStyle style_;
  Handler handler_;
};

// A message with a title and one key per action, laid over the app (see SystemSheet): an
// alert in the middle of the dimmed window, an action sheet along its bottom. Presented over
// the presenter, which stays on screen (the style is overFullScreen). A tap on an action's key
// dismisses the alert, then runs the action's handler. Main thread only.
class AlertController : public ViewController {
 public:
  static std::shared_ptr<AlertController> make(std::optional<std::string> title,
                                               std::optional<std::string> message,
                                               AlertControllerStyle preferredStyle);

  const std::optional<std::string>& alertTitle() const { return title_; }
  const std::optional<std::string>& message() const { return message_; }
  AlertControllerStyle preferredStyle() const { return style_; }

  // Actions are shown in the order they are added; add them before presenting.
  void addAction(AlertAction action) { actions_.push_back(std::move(action)); }
  const std::vector<AlertAction>& actions() const { return actions_; }
  // The key of the action at `index` (loads the view); nullptr when there is none.
  std::shared_ptr<Button> actionButton(std::size_t index);

  void loadView() override;

 private:
  AlertController(std::optional<std::string> title, std::optional<std::string> message,
                  AlertControllerStyle style);
  void actionTapped(std::size_t index);

  std::optional<std::string> title_;
  std::optional<std::string> message_;
  AlertControllerStyle style_;
  std::vector<AlertAction> actions_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace corvane::ui

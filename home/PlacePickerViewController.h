#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/intents/INObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace corvane::home {

// The sheet widget editing shows: the places the intents extension offers for a placed
// widget, one key each, and a key that cancels. Its own words follow the device's language;
// its subtitle is the widget's display name. Choosing runs `chosen` with the option;
// cancelling runs it with nullptr. The presenter dismisses the sheet. Main thread.
class PlacePickerViewController : public ui::ViewController {
 public:
  using Chosen = std::function<void(const intents::INObject* option)>;

  static std::shared_ptr<PlacePickerViewController> make(std::string widgetName,
                                                         std::vector<intents::INObject> options,
                                                         Chosen chosen);

  void loadView() override;

  const std::vector<intents::INObject>& options() const { return options_; }
  // The key of option `index` (tests press it).
  std::shared_ptr<ui::Button> optionButton(std::size_t index) const;
  std::shared_ptr<ui::Button> cancelButton() const { return cancel_; }

 private:
  PlacePickerViewController(std::string widgetName, std::vector<intents::INObject> options,
                            Chosen chosen)
      : widgetName_(std::move(widgetName)),
        options_(std::move(options)),
        chosen_(std::move(chosen)) {}
  std::shared_ptr<ui::Button> makeKey(ui::Rect frame, const std::string& title);

  std::string widgetName_;
  std::vector<intents::INObject> options_;
  Chosen chosen_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::shared_ptr<ui::Button> cancel_;
};

}  // namespace corvane::home

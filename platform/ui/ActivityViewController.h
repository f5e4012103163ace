#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

// One thing to share: a text or a link.
struct ActivityItem {
  enum class Kind { text, url };
  Kind kind = Kind::text;
  std::string value;

  static ActivityItem text(std::string text) { return {Kind::text, std::move(text)}; }
  static ActivityItem url(std::string url) { return {Kind::url, std::move(url)}; }
};

// A way to share that the app adds to the system's own.
struct Activity {
  std::string type;
  std::string title;
  std::string image;  // a picture of the bundle; may be empty
  std::function<void(const std::vector<ActivityItem>&)> perform;
};

// The share sheet: the items to share and the ways to share them, laid over the app (see
// SystemSheet). On the desktop the system offers to copy the items to the general pasteboard
// (the link, else the texts) and, when there is a link, to open it in the browser (through the
// application's URL opening); the app's own activities come first. Presented as a sheet along
// the bottom of the window, or as the content of a popover (alone or as a navigation
// controller's screen), which it then fills. Choosing an activity performs it and dismisses
// the sheet; a tap beside the sheet or on its cancel key dismisses it with nothing done. The
// completion handler hears, once, which activity ran (nullopt and false for none) when the
// sheet has gone. Main thread only.
class ActivityViewController : public ViewController {
 public:
  static constexpr std::string_view kCopyToPasteboard = "copyToPasteboard";
  static constexpr std::string_view kOpenInBrowser = "openInBrowser";

  using CompletionWithItemsHandler =
      std::function<void(std::optional<std::string> activityType, bool completed)>;

  static std::shared_ptr<ActivityViewController> make(std::vector<ActivityItem> items,
                                                      std::vector<Activity> applicationActivities);

  const std::vector<ActivityItem>& activityItems() const { return items_; }
  // The activities offered, in the order shown.
  const std::vector<Activity>& activities() const { return activities_; }
  void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) {
    completion_ = std::move(handler);
  }

  // The key that runs the activity of `type` (loads the view); nullptr when none is offered.
  std::shared_ptr<Button> activityButton(std::string_view type);
  std::shared_ptr<Button> cancelButton();
  // Whether the sheet fills its view (a popover's content) rather than lying along the bottom.
  bool fillsView() const;

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  ActivityViewController(std::vector<ActivityItem> items, std::vector<Activity> application);
  void choose(std::size_t index);
  void cancel();

  std::vector<ActivityItem> items_;
  std::vector<Activity> activities_;
  CompletionWithItemsHandler completion_;
  std::optional<std::string> chosen_;
  bool finished_ = false;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<Button> cancel_;
};

}  // namespace corvane::ui

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace corvane::ui {

// The two sizes a notification-centre widget is shown at: compact (the fixed height the
// centre gives every widget) and expanded (the height the widget asks for, up to a maximum).
enum class WidgetDisplayMode { compact, expanded };

// What a widget answers when the centre asks it to bring its content up to date.
enum class WidgetUpdateResult { newData, noData, failed };

// The notification centre's side of a widget's view controller: it asks for updates and
// tells the controller when the user switches the display mode. Main thread.
class WidgetProviding {
 public:
  using UpdateCompletion = std::function<void(WidgetUpdateResult)>;

  virtual ~WidgetProviding() = default;
  virtual void widgetPerformUpdate(UpdateCompletion completion) = 0;
  // The context's active mode already is `mode` when this runs.
  virtual void widgetActiveDisplayModeDidChange(WidgetDisplayMode mode, Size maximumSize) = 0;
};

// What an extension's view controller knows of the host that shows it: the display modes of
// a notification-centre widget and the way to open a URL (the host passes it to the system,
// which brings the app that answers the URL's scheme to the front). The host owns the context
// and sets the active mode; the controller reads it. Main thread.
class ExtensionContext {
 public:
  // Hands a URL to whatever opens it (the host's desktop, a test's recorder); true when it
  // was taken.
  using URLHandler = std::function<bool(const std::string& url)>;

  static constexpr double kCompactHeight = 110;

  ExtensionContext() = default;
  explicit ExtensionContext(URLHandler handler) : handler_(std::move(handler)) {}

  // The largest mode the widget offers; compact until the widget says otherwise.
  WidgetDisplayMode widgetLargestAvailableDisplayMode() const { return largest_; }
  void setWidgetLargestAvailableDisplayMode(WidgetDisplayMode mode) { largest_ = mode; }

  WidgetDisplayMode widgetActiveDisplayMode() const { return active_; }
  // The host's: the mode the user switched to.
  void setWidgetActiveDisplayMode(WidgetDisplayMode mode) { active_ = mode; }

  // Opens `url` through the host; `completion` hears whether it was taken, on the main loop
  // after the call returns. Every URL asked for is kept in `openedURLs`.
  void openURL(const std::string& url, std::function<void(bool)> completion = {});
  const std::vector<std::string>& openedURLs() const { return opened_; }
  void setURLHandler(URLHandler handler) { handler_ = std::move(handler); }

 private:
  URLHandler handler_;
  WidgetDisplayMode largest_ = WidgetDisplayMode::compact;
  WidgetDisplayMode active_ = WidgetDisplayMode::compact;
  std::vector<std::string> opened_;
};

}  // namespace corvane::ui

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/ExtensionService.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ExtensionContext.h"
#include "platform/ui/ViewController.h"

namespace corvane::extensions {

// A notification-centre widget as its extension offers it, the "today" service. The
// extension gives the screen's factory; the service keeps one screen, made anew by "load" as
// the centre makes it whenever it shows the widget:
//
//   load         {}                                      -> {"largestDisplayMode"}
//   displayMode  {"mode", "maxWidth", "maxHeight"}       -> {"width", "height"}
//   draw         {"scale", "changedWithin"?}             -> a drawn widget at the screen's
//                                                           preferred size
//   tap          {"x", "y"}                              -> {"openedURLs": [...]}
//   update       {}                                      -> {"result": "newData"|...}
//
// Modes are "compact" and "expanded". A draw with "changedWithin" (seconds) is answered once
// the screen has something new to show (its fetch answered, a label changed), or when that
// time has passed: the host learns of a change as it happens without asking again and again.
// The screen's URLs go to the host in the tap's answer; the host opens them. Lives in the
// extension's process; main thread.
class TodayWidgetService final : public ExtensionService {
 public:
  static constexpr std::string_view kServiceName = "today";
  // A screen that is also the centre's widget provider.
  using Factory = std::function<std::shared_ptr<ui::ViewController>()>;

  // How often a waiting draw looks for a change: a walk over the screen's views.
  static constexpr double kChangeCheckSeconds = 0.1;

  explicit TodayWidgetService(Factory factory) : factory_(std::move(factory)) {}
  ~TodayWidgetService() override;

  std::string name() const override { return std::string(kServiceName); }
  void handle(std::string_view method, const json::Value& arguments, ReplyCallback reply) override;

 private:
  struct WaitingDraw {
    double scale;
    double deadline;  // main-loop time
    ReplyCallback reply;
  };

  ui::Size shownSize() const;
  Reply drawn(double scale);
  // Answers the waiting draws whose screen changed or whose time is up.
  void answerWaiting();

  Factory factory_;
  std::vector<WaitingDraw> waiting_;
  std::shared_ptr<foundation::Timer> watch_;
  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::ExtensionContext> context_;
  std::optional<ui::Size> preferred_;  // the size shown; compact until a mode is chosen
};

std::string_view displayModeName(ui::WidgetDisplayMode mode);
std::optional<ui::WidgetDisplayMode> displayModeNamed(std::string_view name);

// The host's typed side of the "today" service. Every answer comes once, later; a malformed
// answer is a Parse error. Main thread.
class TodayWidgetClient {
 public:
  template <class T>
  using Done = std::function<void(foundation::Result<T>)>;

  explicit TodayWidgetClient(std::shared_ptr<ExtensionChannel> channel)
      : channel_(std::move(channel)) {}

  void load(Done<ui::WidgetDisplayMode> done);
  void displayMode(ui::WidgetDisplayMode mode, ui::Size maximum, Done<ui::Size> done);
  // `maximum`: the largest size in points the host shows the widget at. With `changedWithin`
  // (seconds), the answer waits until the widget shows something new or that time has passed.
  void draw(double scale, ui::Size maximum, Done<DrawnWidget> done, double changedWithin = 0);
  void tap(ui::Point point, Done<std::vector<std::string>> done);

 private:
  std::shared_ptr<ExtensionChannel> channel_;
};

}  // namespace corvane::extensions

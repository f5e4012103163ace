#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/ExtensionService.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/ui/ExtensionContext.h"
#include "platform/ui/ViewController.h"

namespace corvane::extensions {

// A notification-centre widget as its extension offers it, the "today" service. The
// extension gives the screen's factory; the service keeps one screen, made anew by "load" as
// the centre makes it whenever it shows the widget:
//
//   load         {}                                      -> {"largestDisplayMode"}
//   displayMode  {"mode", "maxWidth", "maxHeight"}       -> {"width", "height"}
//   draw         {"scale"}                               -> a drawn widget at the screen's
//                                                           preferred size
//   tap          {"x", "y"}                              -> {"openedURLs": [...]}
//   update       {}                                      -> {"result": "newData"|...}
//
// Modes are "compact" and "expanded". The screen's URLs go to the host in the tap's answer;
// the host opens them. Lives in the extension's process; main thread.
class TodayWidgetService final : public ExtensionService {
 public:
  static constexpr std::string_view kServiceName = "today";
  // A screen that is also the centre's widget provider.
  using Factory = std::function<std::shared_ptr<ui::ViewController>()>;

  explicit TodayWidgetService(Factory factory) : factory_(std::move(factory)) {}

  std::string name() const override { return std::string(kServiceName); }
  void handle(std::string_view method, const json::Value& arguments, ReplyCallback reply) override;

 private:
  ui::Size shownSize() const;

  Factory factory_;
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
  // `maximum`: the largest size in points the host shows the widget at.
  void draw(double scale, ui::Size maximum, Done<DrawnWidget> done);
  void tap(ui::Point point, Done<std::vector<std::string>> done);

 private:
  std::shared_ptr<ExtensionChannel> channel_;
};

}  // namespace corvane::extensions

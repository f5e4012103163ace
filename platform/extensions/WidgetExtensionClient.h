#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::extensions {

// The host's typed side of a widget extension's "widgets" service, over any channel. Every
// answer comes once, on a later main-loop turn; a malformed answer is a Parse error. Main
// thread.
class WidgetExtensionClient {
 public:
  template <class T>
  using Done = std::function<void(foundation::Result<T>)>;

  explicit WidgetExtensionClient(std::shared_ptr<ExtensionChannel> channel)
      : channel_(std::move(channel)) {}

  // The widgets of the bundle, at `osVersion` (the extension process's own version when
  // nullopt).
  void describe(std::optional<widgets::OSVersion> osVersion, Done<WidgetBundleDescription> done);
  void placeholder(const std::string& kind, const WidgetAppearance& appearance,
                   Done<DrawnWidget> done);
  // A new timeline for the placed widget `widgetId`; the extension keeps its entries.
  void timeline(const std::string& widgetId, const std::string& kind, widgets::WidgetFamily family,
                const std::string& configuration, Done<RemoteTimeline> done);
  // Entry `entry` of timeline `handle` of `widgetId`. NotFound once a newer timeline of the
  // widget has replaced it.
  void draw(const std::string& widgetId, std::uint64_t handle, std::size_t entry,
            const WidgetAppearance& appearance, Done<DrawnWidget> done);
  // The extension may forget the widget's timeline.
  void release(const std::string& widgetId);
  // A live activity's presentation for a content state (JSON text, as the app stored it).
  void activity(const std::string& attributesType, const std::string& contentStateJSON,
                widgets::ActivityPresentation presentation, const WidgetAppearance& appearance,
                Done<DrawnWidget> done);

  ExtensionChannel& channel() { return *channel_; }

 private:
  // `maximum` (points) at `scale`: the largest picture the answer may bring.
  void requestDrawing(std::string_view method, json::Value arguments, ui::Size maximum,
                      double scale, Done<DrawnWidget> done);
  std::shared_ptr<ExtensionChannel> channel_;
};

}  // namespace corvane::extensions

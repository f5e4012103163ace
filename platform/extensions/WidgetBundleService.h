#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/extensions/ExtensionService.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/foundation/NewestRequests.h"
#include "platform/render/Surface.h"
#include "platform/widgets/WidgetBundle.h"

namespace corvane::extensions {

// A widget bundle offered to the host as the "widgets" service (the methods are listed in
// WidgetWire.h): it describes the bundle's widgets, asks their providers for timelines and
// draws entries, placeholders and live-activity presentations at the sizes and in the
// environment the host asks for. Keeps the timeline of each placed widget's newest request,
// so an entry is drawn from the view the extension built for it: a timeline that arrives after
// a newer one was asked for the same widget is not kept (its reply says so), whatever order
// the provider answers in; the provider is told so through its context (isSuperseded), and may
// drop the work it does for the older one. It keeps those of at most kMaxHeldTimelines widgets,
// whatever a host asks: the one used longest ago makes room for a new one (its entries then answer
// NotFound, as a replaced timeline's do, until the host asks for its timeline again). Lives in
// the extension's process; main thread.
class WidgetBundleService final : public ExtensionService,
                                  public std::enable_shared_from_this<WidgetBundleService> {
 public:
  explicit WidgetBundleService(std::shared_ptr<const widgets::WidgetBundle> bundle)
      : bundle_(std::move(bundle)) {}

  // More widgets than a phone's home and lock screens hold together; a timeline held costs
  // about 25 KB.
  static constexpr std::size_t kMaxHeldTimelines = 128;

  std::string name() const override { return std::string(kWidgetsServiceName); }
  void handle(std::string_view method, const json::Value& arguments, ReplyCallback reply) override;

  // Timelines held for placed widgets (tests, measurements).
  std::size_t heldTimelines() const { return timelines_.size(); }

 private:
  struct HeldTimeline {
    std::uint64_t handle = 0;
    std::vector<widgets::AnyEntry> entries;
    mutable std::uint64_t lastUse = 0;  // of uses_, when it was given or drawn last
  };

  void describe(const json::Value& arguments, ReplyCallback reply) const;
  void placeholder(const json::Value& arguments, ReplyCallback reply) const;
  void timeline(const json::Value& arguments, ReplyCallback reply);
  void draw(const json::Value& arguments, ReplyCallback reply) const;
  void activity(const json::Value& arguments, ReplyCallback reply) const;

  // The bundle's widget of `kind` that supports `family` (else the first of that kind).
  std::shared_ptr<const widgets::AnyWidget> widgetFor(const std::string& kind,
                                                      widgets::WidgetFamily family) const;

  std::shared_ptr<const widgets::WidgetBundle> bundle_;
  std::map<std::string, HeldTimeline> timelines_;  // by the host's widget id
  std::uint64_t nextHandle_ = 1;
  // The newest timeline request of each widget with one on its way, by the host's widget id.
  foundation::NewestRequests<std::string> newestRequests_;
  mutable std::uint64_t uses_ = 0;
};

// A drawn surface's pixels as the host takes them: straight (not premultiplied) RGBA bytes,
// rows top to bottom, turned so where they lie.
std::vector<std::uint8_t> straightRgba(render::Surface surface);

// What a widget drawn for the host carries: the picture and the texts and images of `view`.
Reply drawnReply(const widgets::View& view, const widgets::Environment& environment, double date,
                 double scale);

}  // namespace corvane::extensions

/*
 * Serves a widget bundle to the host: it describes the bundle's widgets and live activities, and
 * draws placeholders, timeline entries and activity presentations. "timeline" asks a widget for
 * its entries and keeps them per placed widget under a fresh handle, answering only with their
 * dates. "draw" later renders one kept entry, chosen by handle and index, so it must follow a
 * "timeline" for the same placed widget, and it fails once "release" or eviction has dropped that
 * timeline. Every picture goes through `pictureReply`, which records the render's layout and
 * inspects the drawn views for their texts and images.
 */
#include "platform/extensions/WidgetBundleService.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;
using widgets::WidgetFamily;

namespace {

widgets::Environment environmentFor(const WidgetAppearance& appearance) {
  // Starts from the family's defaults, then applies the host's rendering mode, container
  // background and locale over them.
  widgets::Environment environment = widgets::Environment::forFamily(appearance.family);
  environment.widgetRenderingMode = appearance.renderingMode;
  environment.showsWidgetContainerBackground = appearance.showsContainerBackground;
  environment.locale = appearance.locale;
  return environment;
}

// The picture `draw` makes, what the views drawn in it show, and where its texts went.
Reply pictureReply(const std::function<render::Surface()>& draw,
                   const std::vector<widgets::View>& views, const widgets::Environment& environment,
                   double date, double scale) {
  render::DrawingLog log;
  render::Surface surface = [&] {
    // Drawing inside the scope is recorded in `log`, and the scope ends before the log is read
    // below.
    const render::DrawingLog::Scope logged(log);
    return draw();
  }();
  json::Value texts = json::Value::array();
  json::Value images = json::Value::array();
  for (const auto& view : views) {
    // Inspected per drawn view, so texts and images follow the order of `views`.
    const widgets::Inspector inspector(view, environment);
    for (auto& text : inspector.texts()) texts.append(std::move(text));
    for (const auto& image : inspector.findAll(widgets::NodeKind::image)) {
      images.append(image.imageName());
    }
  }
  Reply reply;
  reply.result = json::Value::object({{"date", date},
                                      {"width", surface.width()},
                                      {"height", surface.height()},
                                      {"scale", scale},
                                      {"texts", std::move(texts)},
                                      {"images", std::move(images)},
                                      {"layout", log.textsJson(1)},
                                      {"layoutImages", log.picturesJson(1)}});
  reply.payload = straightRgba(std::move(surface));
  return reply;
}

}  // namespace

// Cairo keeps premultiplied native-endian ARGB words; the host takes straight RGBA bytes.
std::vector<std::uint8_t> straightRgba(render::Surface surface) {
  // Takes the surface by value and consumes it through the rvalue call.
  return std::move(surface).takeStraightRgba();
}

Reply drawnReply(const widgets::View& view, const widgets::Environment& environment, double date,
                 double scale) {
  // Renders the view as a widget, and inspects only that one view.
  render::WidgetRenderer renderer(scale);
  return pictureReply([&] { return renderer.renderWidget(view, environment); }, {view}, environment,
                      date, scale);
}

void WidgetBundleService::handle(std::string_view method, const json::Value& arguments,
                                 ReplyCallback reply) {
  if (method == "describe") return describe(arguments, std::move(reply));
  if (method == "placeholder") return placeholder(arguments, std::move(reply));
  if (method == "timeline") return timeline(arguments, std::move(reply));
  if (method == "draw") return draw(arguments, std::move(reply));
  if (method == "activity") return activity(arguments, std::move(reply));
  // Forgets both the held timeline and the request bookkeeping for the placed widget. An unknown
  // widget is not an error; it gets an empty reply.
  if (method == "release") {
    timelines_.erase(textAt(arguments, "widget"));
    newestRequests_.forget(textAt(arguments, "widget"));
    return reply(Reply{});
  }
  reply(makeError(ErrorKind::NotFound, "no method \"" + std::string(method) + "\" of widgets"));
}

void WidgetBundleService::describe(const json::Value& arguments, ReplyCallback reply) const {
  // A bundle's body may differ by system version: the host can ask for any version, and the
  // process goes back to its own afterwards.
  const widgets::OSVersion running = widgets::OSVersion::current();
  const std::string asked = textAt(arguments, "osVersion");
  if (!asked.empty()) {
    auto version = widgets::OSVersion::parse(asked);
    if (!version) return reply(makeError(ErrorKind::InvalidInput, "bad system version " + asked));
    widgets::OSVersion::setCurrent(*version);
  }
  // The body is built under the asked version, which is then put back straight away.
  const widgets::WidgetBundleBody body = bundle_->body();
  widgets::OSVersion::setCurrent(running);
  Reply answer;
  json::Value widgetList = json::Value::array();
  for (const auto& widget : body.widgets) widgetList.append(toJson(widget->info()));
  json::Value activities = json::Value::array();
  for (const auto& activity : body.activities) activities.append(activity->attributesType());
  answer.result = json::Value::object(
      {{"widgets", std::move(widgetList)}, {"activities", std::move(activities)}});
  reply(std::move(answer));
}

// Prefers the first widget of the kind that supports the family, otherwise the first of the kind
// at all; with none of the kind it returns null.
std::shared_ptr<const widgets::AnyWidget> WidgetBundleService::widgetFor(
    const std::string& kind, WidgetFamily family) const {
  std::shared_ptr<const widgets::AnyWidget> sameKind;
  for (const auto& widget : bundle_->body().widgets) {
    if (widget->info().kind != kind) continue;
    if (widget->info().supports(family)) return widget;
    if (!sameKind) sameKind = widget;
  }
  return sameKind;
}

void WidgetBundleService::placeholder(const json::Value& arguments, ReplyCallback reply) const {
  auto appearance = appearanceFromJson(arguments["appearance"]);
  if (!appearance) return reply(appearance.error());
  const std::string kind = textAt(arguments, "kind");
  auto widget = widgetFor(kind, appearance->family);
  if (!widget) return reply(makeError(ErrorKind::NotFound, "no widget of kind " + kind));
  // A placeholder's context names no placed widget and has no superseded test.
  widgets::TimelineProviderContext context;
  context.family = appearance->family;
  context.displaySize = widgets::familySize(appearance->family);
  const widgets::AnyEntry entry = widget->placeholder(context);
  reply(drawnReply(entry.view, environmentFor(*appearance), entry.date, appearance->scale));
}

void WidgetBundleService::timeline(const json::Value& arguments, ReplyCallback reply) {
  const std::string placed = textAt(arguments, "widget");
  const std::string kind = textAt(arguments, "kind");
  auto family = widgets::widgetFamilyNamed(textAt(arguments, "family"));
  if (placed.empty() || !family) {
    return reply(makeError(ErrorKind::InvalidInput, "a timeline needs a widget and a family"));
  }
  auto widget = widgetFor(kind, *family);
  if (!widget) return reply(makeError(ErrorKind::NotFound, "no widget of kind " + kind));
  widgets::TimelineProviderContext context;
  context.family = *family;
  context.displaySize = widgets::familySize(*family);
  context.placedWidget = placed;
  // Marks this as the newest request for the placed widget; `superseded` lets the widget check
  // this while it works.
  const auto request = newestRequests_.begin(placed);
  // Held weakly so a pending timeline does not keep the service alive.
  std::weak_ptr<WidgetBundleService> weak = weak_from_this();
  context.superseded = [weak, placed, request] {
    auto self = weak.lock();
    // A service that is gone also counts as superseded.
    return !self || !self->newestRequests_.isNewest(request, placed);
  };
  widget->timeline(textAt(arguments, "configuration"), context,
                   [weak, placed, request, reply](widgets::AnyTimeline timeline) {
                     auto self = weak.lock();
                     if (!self) return;  // the dropped reply answers Cancelled
                     // An older request answered last must not put its older entries over
                     // the newer request's.
                     if (!self->newestRequests_.finish(request, placed)) {
                       return reply(makeError(ErrorKind::Cancelled,
                                              "a newer timeline was asked for this widget"));
                     }
                     auto& timelines = self->timelines_;
                     // Evicts only when a new placed widget would go past `kMaxHeldTimelines`, and
                     // evicts the one with the smallest `lastUse`: with uses 3, 7 and 5 held, the
                     // one at 3 goes.
                     if (!timelines.contains(placed) && timelines.size() >= kMaxHeldTimelines) {
                       timelines.erase(std::min_element(
                           timelines.begin(), timelines.end(), [](const auto& a, const auto& b) {
                             return a.second.lastUse < b.second.lastUse;
                           }));
                     }
                     HeldTimeline& held = timelines[placed];
                     // A new handle every time, even for the same placed widget, so a later draw
                     // that names the old handle gets NotFound.
                     held.handle = self->nextHandle_++;
                     // `uses_` is a running counter bumped by "timeline" and "draw", which gives
                     // the eviction order.
                     held.lastUse = ++self->uses_;
                     held.entries = std::move(timeline.entries);
                     json::Value dates = json::Value::array();
                     // The position of a date in this list is the entry index that "draw" takes.
                     for (const auto& entry : held.entries) dates.append(entry.date);
                     Reply answer;
                     answer.result = json::Value::object({{"timeline", held.handle},
                                                          {"entries", std::move(dates)},
                                                          {"policy", toJson(timeline.policy)}});
                     reply(std::move(answer));
                   });
}

void WidgetBundleService::draw(const json::Value& arguments, ReplyCallback reply) const {
  auto appearance = appearanceFromJson(arguments["appearance"]);
  if (!appearance) return reply(appearance.error());
  auto held = timelines_.find(textAt(arguments, "widget"));
  const json::Value handle = arguments["timeline"];
  const json::Value entry = arguments["entry"];
  // A missing widget, or a handle that is not a non-negative integer equal to the held one, means
  // the timeline is gone.
  if (held == timelines_.end() || !handle.isInteger() || handle.asInt64() < 0 ||
      static_cast<std::uint64_t>(handle.asInt64()) != held->second.handle) {
    return reply(makeError(ErrorKind::NotFound, "that timeline is no longer held"));
  }
  if (!entry.isInteger() || entry.asInt64() < 0 ||
      static_cast<std::uint64_t>(entry.asInt64()) >= held->second.entries.size()) {
    return reply(makeError(ErrorKind::InvalidInput, "no such entry in the timeline"));
  }
  // Drawing counts as a use, which keeps this timeline from eviction.
  held->second.lastUse = ++uses_;
  const widgets::AnyEntry& shown = held->second.entries[static_cast<std::size_t>(entry.asInt64())];
  reply(drawnReply(shown.view, environmentFor(*appearance), shown.date, appearance->scale));
}

void WidgetBundleService::activity(const json::Value& arguments, ReplyCallback reply) const {
  auto appearance = appearanceFromJson(arguments["appearance"]);
  if (!appearance) return reply(appearance.error());
  const std::string type = textAt(arguments, "attributesType");
  auto presentation = activityPresentationNamed(textAt(arguments, "presentation"));
  if (!presentation) return reply(makeError(ErrorKind::InvalidInput, "unknown presentation"));
  std::shared_ptr<const widgets::AnyActivityWidget> widget;
  // No break: when several activities share a type, the last one wins.
  for (const auto& candidate : bundle_->body().activities) {
    if (candidate->attributesType() == type) widget = candidate;
  }
  if (!widget) return reply(makeError(ErrorKind::NotFound, "no live activity of type " + type));
  const std::string state = textAt(arguments, "contentState");
  const widgets::Environment environment =
      widgets::activityEnvironment(*presentation, environmentFor(*appearance));
  // Activity pictures are dated with the main loop's current time.
  const double now = foundation::MainLoop::main().now();
  render::WidgetRenderer renderer(appearance->scale);
  // The lock screen is drawn as a card from its own view, with no island.
  if (*presentation == widgets::ActivityPresentation::lockScreen) {
    auto view = widget->lockScreenView(state);
    if (!view)
      return reply(makeError(ErrorKind::InvalidInput, "the content state does not decode"));
    return reply(pictureReply([&] { return renderer.renderActivityCard(*view, environment); },
                              {*view}, environment, now, appearance->scale));
  }
  auto island = widget->dynamicIsland(state);
  if (!island)
    return reply(makeError(ErrorKind::InvalidInput, "the content state does not decode"));
  std::vector<widgets::View> shown;
  // Compact shows the leading and trailing views, minimal shows one view, and any other
  // presentation shows every expanded region's content.
  switch (*presentation) {
    case widgets::ActivityPresentation::compact:
      shown = {island->compactLeading(), island->compactTrailing()};
      break;
    case widgets::ActivityPresentation::minimal:
      shown = {island->minimal()};
      break;
    default:
      for (const auto& region : island->expandedRegions()) shown.push_back(region.content);
      break;
  }
  // The whole island is rendered; `shown` only decides which views are inspected for texts and
  // images.
  reply(pictureReply(
      [&] { return renderer.renderDynamicIsland(*island, *presentation, environment); }, shown,
      environment, now, appearance->scale));
}

}  // namespace corvane::extensions

/*
 * Turns each host call into one request to the extension's "widgets" service over the channel and
 * hands `done` either the channel's error or the answer parsed by WidgetWire. describe and
 * timeline parse their results directly. placeholder, draw and activity go through requestDrawing,
 * which carries the largest allowed picture size into the parsing of the reply. release sends its
 * request and drops whatever comes back.
 */
#include "platform/extensions/WidgetExtensionClient.h"

namespace corvane::extensions {

void WidgetExtensionClient::describe(std::optional<widgets::OSVersion> osVersion,
                                     Done<WidgetBundleDescription> done) {
  json::Value arguments = json::Value::object();
  // With no osVersion the key is left out entirely, rather than sent empty.
  if (osVersion) arguments.set("osVersion", osVersion->text());
  channel_->request(kWidgetsServiceName, "describe", std::move(arguments),
                    [done = std::move(done)](ReplyResult answer) {
                      // A failed request passes its error on unchanged; the early return keeps the
                      // parse below from running on an absent answer.
                      if (!answer) return done(answer.error());
                      done(bundleDescriptionFromJson(answer->result));
                    });
}

void WidgetExtensionClient::placeholder(const std::string& kind, const WidgetAppearance& appearance,
                                        Done<DrawnWidget> done) {
  // A placeholder is bounded by its family's size in points, which requestDrawing scales by
  // appearance.scale.
  requestDrawing("placeholder",
                 json::Value::object({{"kind", kind}, {"appearance", toJson(appearance)}}),
                 widgets::familySize(appearance.family), appearance.scale, std::move(done));
}

void WidgetExtensionClient::timeline(const std::string& widgetId, const std::string& kind,
                                     widgets::WidgetFamily family, const std::string& configuration,
                                     Done<RemoteTimeline> done) {
  // `widgetId` is the key under which the extension keeps this timeline's views, so the returned
  // handle is only meaningful together with that id in later draw calls.
  channel_->request(kWidgetsServiceName, "timeline",
                    json::Value::object({{"widget", widgetId},
                                         {"kind", kind},
                                         {"family", familyName(family)},
                                         {"configuration", configuration}}),
                    [done = std::move(done)](ReplyResult answer) {
                      if (!answer) return done(answer.error());
                      done(timelineFromJson(answer->result));
                    });
}

void WidgetExtensionClient::draw(const std::string& widgetId, std::uint64_t handle,
                                 std::size_t entry, const WidgetAppearance& appearance,
                                 Done<DrawnWidget> done) {
  requestDrawing("draw",
                 json::Value::object({{"widget", widgetId},
                                      {"timeline", handle},
                                      {"entry", entry},
                                      {"appearance", toJson(appearance)}}),
                 widgets::familySize(appearance.family), appearance.scale, std::move(done));
}

void WidgetExtensionClient::release(const std::string& widgetId) {
  // Nothing waits on a release, so its answer is dropped, whether it succeeds or fails.
  channel_->request(kWidgetsServiceName, "release", json::Value::object({{"widget", widgetId}}),
                    [](ReplyResult) {});
}

void WidgetExtensionClient::activity(const std::string& attributesType,
                                     const std::string& contentStateJSON,
                                     widgets::ActivityPresentation presentation,
                                     const WidgetAppearance& appearance, Done<DrawnWidget> done) {
  // A presentation has no widget family, so its bound is the fixed activityPictureMaximum instead
  // of a family size.
  requestDrawing("activity",
                 json::Value::object({{"attributesType", attributesType},
                                      {"contentState", contentStateJSON},
                                      {"presentation", activityPresentationName(presentation)},
                                      {"appearance", toJson(appearance)}}),
                 activityPictureMaximum(), appearance.scale, std::move(done));
}

void WidgetExtensionClient::requestDrawing(std::string_view method, json::Value arguments,
                                           ui::Size maximum, double scale, Done<DrawnWidget> done) {
  // `maximum` and `scale` are captured by value, so the bound checked is the one this call asked
  // with. The payload is moved into drawnWidgetFromReply, which compares it with the stated width
  // and height.
  channel_->request(
      kWidgetsServiceName, method, std::move(arguments),
      [done = std::move(done), maximum, scale](ReplyResult answer) {
        if (!answer) return done(answer.error());
        done(drawnWidgetFromReply(answer->result, std::move(answer->payload), maximum, scale));
      });
}

}  // namespace corvane::extensions

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/render/DrawingLog.h"
#include "platform/ui/Image.h"
#include "platform/widgets/LiveActivity.h"
#include "platform/widgets/Timeline.h"
#include "platform/widgets/WidgetConfiguration.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::extensions {

// The values of the "widgets" service as they cross between a host and a widget extension,
// and their JSON forms. The methods:
//
//   describe     {"osVersion"?}                                -> {"widgets": [...],
//                                                                  "activities": [...]}
//   placeholder  {"kind", "appearance"}                        -> a drawn widget
//   timeline     {"widget", "kind", "family", "configuration"} -> {"timeline", "entries",
//                                                                  "policy"}
//   draw         {"widget", "timeline", "entry", "appearance"} -> a drawn widget
//   release      {"widget"}                                    -> {}
//   activity     {"attributesType", "contentState", "presentation", "appearance"}
//                                                              -> a drawn presentation
//
// "widget" is the host's id of a placed widget: the extension keeps that widget's latest
// timeline (its entries' views) until the next timeline or a release. A drawn widget comes
// back as {"date", "width", "height", "scale", "texts", "images", "layout", "layoutImages"}
// with the pixels (RGBA, straight alpha, rows top to bottom) as the payload; "layout" is where
// each text was drawn and "layoutImages" where each picture was, in pixels of the picture
// (DrawingLog::textsJson and picturesJson at scale 1).

inline constexpr std::string_view kWidgetsServiceName = "widgets";

// What a bundle offers at one system version.
struct WidgetBundleDescription {
  std::vector<widgets::WidgetConfigurationDescription> widgets;
  std::vector<std::string> activities;  // attributes types of its live-activity widgets
};

// How the host shows a widget: the family decides the size; the rest is the environment the
// host sets. Scale is pixels per point.
struct WidgetAppearance {
  widgets::WidgetFamily family = widgets::WidgetFamily::systemSmall;
  widgets::WidgetRenderingMode renderingMode = widgets::WidgetRenderingMode::fullColor;
  bool showsContainerBackground = true;
  std::string locale;  // "" for the extension's preferred localisation
  double scale = 1;
};

// A timeline as the host sees it: the dates of its entries and when to ask again. The
// entries' views stay in the extension, under `handle`.
struct RemoteTimeline {
  std::uint64_t handle = 0;
  std::vector<double> entryDates;
  widgets::TimelineReloadPolicy policy = widgets::TimelineReloadPolicy::atEnd();
};

// A picture of a widget (or of a live activity's presentation) and what it shows: its texts
// and image names in the order of the view, for logs and tests, and the texts as they were
// drawn and the pictures' frames (`layout.texts` and `layout.pictures`), so a snapshot can say
// where each one went.
struct DrawnWidget {
  double date = 0;
  double scale = 1;
  ui::Bitmap pixels;
  std::vector<std::string> texts;
  std::vector<std::string> images;
  render::DrawingLog layout;
};

// The most texts and pictures a drawn widget's layout may list, and the longest text or
// picture name in it. Far past any widget's face; a reply beyond them is refused whole, as an
// over-large picture is.
inline constexpr std::size_t kMaxLayoutTexts = 512;
inline constexpr std::size_t kMaxLayoutImages = 512;
inline constexpr std::size_t kMaxLayoutTextBytes = 4 * 1024;

json::Value toJson(const widgets::WidgetConfigurationDescription& description);
json::Value toJson(const WidgetAppearance& appearance);
json::Value toJson(const widgets::TimelineReloadPolicy& policy);

foundation::Result<WidgetBundleDescription> bundleDescriptionFromJson(const json::Value& json);
foundation::Result<WidgetAppearance> appearanceFromJson(const json::Value& json);
foundation::Result<widgets::TimelineReloadPolicy> policyFromJson(const json::Value& json);
foundation::Result<RemoteTimeline> timelineFromJson(const json::Value& json);
// The drawn widget of a reply. Parse when the stated size is past `maximum` (points) at
// `scale`, or when the pixels do not match it; both are checked before anything is allocated,
// so a reply cannot make the host reserve more than the picture it asked for. Parse too when
// the layout is past its bounds or not of its form; a reply without one has an empty layout.
foundation::Result<DrawnWidget> drawnWidgetFromReply(const json::Value& result,
                                                     std::vector<std::uint8_t> payload,
                                                     ui::Size maximum, double scale);
// The largest picture a live activity's presentation may come as: the phone's screen.
ui::Size activityPictureMaximum();

std::optional<widgets::ActivityPresentation> activityPresentationNamed(std::string_view name);
std::string_view activityPresentationName(widgets::ActivityPresentation presentation);

}  // namespace corvane::extensions

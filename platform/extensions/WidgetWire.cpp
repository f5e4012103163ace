/*
 * Converts the values of the "widgets" service to and from JSON. The readers of the extension's
 * answers fail with a Parse error through malformed. appearanceFromJson reads the appearance the
 * extension receives and fails with InvalidInput. Optional fields fall back to defaults through
 * optionalText and numberAt, which treat values of the wrong type and non-finite numbers as
 * absent. drawnWidgetFromReply bounds the stated picture size before it looks at the pixel
 * payload.
 */
#include "platform/extensions/WidgetWire.h"

#include <cmath>

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;
using widgets::TimelineReloadPolicy;

namespace {

// Every Parse failure in this file is worded through this helper and names the field that was
// missing or bad.
foundation::Error malformed(const std::string& what) {
  return makeError(ErrorKind::Parse, "the extension's answer has no valid " + what);
}

// An absent key and a non-string value both give nullopt, so a caller's value_or treats them
// alike.
std::optional<std::string> optionalText(const json::Value& object, const char* key) {
  const json::Value found = object[key];
  if (!found.isString()) return std::nullopt;
  return found.asText();
}

// NaN and infinities are reported as absent, the same as a missing key or a non-number.
std::optional<double> numberAt(const json::Value& object, const char* key) {
  const json::Value found = object[key];
  if (!found.isNumber()) return std::nullopt;
  const double value = found.asDouble();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Items that are not strings are skipped: ["a", 3, "b"] gives {"a", "b"}.
std::vector<std::string> textsAt(const json::Value& object, const char* key) {
  std::vector<std::string> texts;
  for (const auto& item : object[key].asArray()) {
    if (item.isString()) texts.push_back(item.asText());
  }
  return texts;
}

// A single table serves both activityPresentationNamed and activityPresentationName, so a name and
// its presentation always match in both directions.
constexpr std::pair<widgets::ActivityPresentation, std::string_view> kPresentations[] = {
    {widgets::ActivityPresentation::lockScreen, "lockScreen"},
    {widgets::ActivityPresentation::expanded, "expanded"},
    {widgets::ActivityPresentation::compact, "compact"},
    {widgets::ActivityPresentation::minimal, "minimal"},
};

// The only rendering modes appearanceFromJson accepts; each is matched by its renderingModeName.
constexpr widgets::WidgetRenderingMode kModes[] = {widgets::WidgetRenderingMode::fullColor,
                                                   widgets::WidgetRenderingMode::accented,
                                                   widgets::WidgetRenderingMode::vibrant};

}  // namespace

json::Value toJson(const widgets::WidgetConfigurationDescription& description) {
  json::Value families = json::Value::array();
  for (auto family : description.supportedFamilies) families.append(familyName(family));
  return json::Value::object({{"kind", description.kind},
                              {"displayName", description.displayName},
                              {"description", description.description},
                              {"families", std::move(families)},
                              {"intentType", description.intentType}});
}

json::Value toJson(const WidgetAppearance& appearance) {
  return json::Value::object({{"family", familyName(appearance.family)},
                              {"renderingMode", renderingModeName(appearance.renderingMode)},
                              {"showsContainerBackground", appearance.showsContainerBackground},
                              {"locale", appearance.locale},
                              {"scale", appearance.scale}});
}

// Both atEnd and any value outside the three cases fall through to the "atEnd" form after the
// switch.
json::Value toJson(const TimelineReloadPolicy& policy) {
  switch (policy.kind()) {
    case TimelineReloadPolicy::Kind::after:
      return json::Value::object({{"kind", "after"}, {"date", *policy.date()}});
    case TimelineReloadPolicy::Kind::never:
      return json::Value::object({{"kind", "never"}});
    case TimelineReloadPolicy::Kind::atEnd:
      break;
  }
  return json::Value::object({{"kind", "atEnd"}});
}

// Any one malformed widget fails the whole description. Families and activities are read
// leniently, and their unknown or non-string items are dropped.
foundation::Result<WidgetBundleDescription> bundleDescriptionFromJson(const json::Value& json) {
  const json::Value widgetsArray = json["widgets"];
  if (!json.isObject() || !widgetsArray.isArray()) return malformed("widget list");
  WidgetBundleDescription bundle;
  for (const auto& item : widgetsArray.asArray()) {
    if (!item.isObject()) return malformed("widget");
    auto kind = optionalText(item, "kind");
    if (!kind) return malformed("widget kind");
    widgets::WidgetConfigurationDescription description;
    description.kind = *kind;
    description.displayName = optionalText(item, "displayName").value_or("");
    description.description = optionalText(item, "description").value_or("");
    description.intentType = optionalText(item, "intentType").value_or("");
    for (const auto& name : textsAt(item, "families")) {
      // A family this host does not know is left out, not a failure.
      if (auto family = widgets::widgetFamilyNamed(name)) {
        description.supportedFamilies.push_back(*family);
      }
    }
    bundle.widgets.push_back(std::move(description));
  }
  bundle.activities = textsAt(json, "activities");
  return bundle;
}

// Only the family is required; every other field keeps its WidgetAppearance default when absent.
foundation::Result<WidgetAppearance> appearanceFromJson(const json::Value& json) {
  if (!json.isObject()) return makeError(ErrorKind::InvalidInput, "no appearance");
  WidgetAppearance appearance;
  auto family = widgets::widgetFamilyNamed(optionalText(json, "family").value_or(""));
  if (!family) return makeError(ErrorKind::InvalidInput, "no widget family");
  appearance.family = *family;
  if (auto mode = optionalText(json, "renderingMode")) {
    bool known = false;
    for (auto candidate : kModes) {
      if (renderingModeName(candidate) == *mode) {
        appearance.renderingMode = candidate;
        known = true;
      }
    }
    // A missing renderingMode keeps fullColor, but a present name that is not known is refused
    // rather than defaulted.
    if (!known) return makeError(ErrorKind::InvalidInput, "unknown rendering mode " + *mode);
  }
  if (const json::Value shown = json["showsContainerBackground"]; shown.isBool()) {
    appearance.showsContainerBackground = shown.asBool();
  }
  appearance.locale = optionalText(json, "locale").value_or("");
  // The bounds are inclusive: 1 and 8 pass, while 0.5 and 9 are refused. A non-finite scale counts
  // as absent and leaves the default of 1.
  if (auto scale = numberAt(json, "scale")) {
    // Whole pixels keep pixel art crisp; a picture bigger than this is a mistake.
    if (*scale < 1 || *scale > 8) return makeError(ErrorKind::InvalidInput, "scale out of range");
    appearance.scale = *scale;
  }
  return appearance;
}

foundation::Result<TimelineReloadPolicy> policyFromJson(const json::Value& json) {
  if (!json.isObject()) return malformed("policy");
  const std::string kind = optionalText(json, "kind").value_or("");
  if (kind == "atEnd") return TimelineReloadPolicy::atEnd();
  if (kind == "never") return TimelineReloadPolicy::never();
  // An "after" policy without a finite date falls through to malformed, just as an unknown kind
  // does.
  if (kind == "after") {
    if (auto date = numberAt(json, "date")) return TimelineReloadPolicy::after(*date);
  }
  return malformed("policy");
}

foundation::Result<RemoteTimeline> timelineFromJson(const json::Value& json) {
  if (!json.isObject()) return malformed("timeline");
  RemoteTimeline timeline;
  const json::Value handle = json["timeline"];
  // The handle must be a non-negative integer; checking this first keeps the cast below from
  // wrapping a negative value.
  if (!handle.isInteger() || handle.asInt64() < 0) return malformed("timeline");
  timeline.handle = static_cast<std::uint64_t>(handle.asInt64());
  const json::Value entries = json["entries"];
  if (!entries.isArray()) return malformed("timeline entries");
  // One non-finite or non-numeric date fails the whole timeline; no partial list of dates is
  // returned.
  for (const auto& date : entries.asArray()) {
    if (!date.isNumber() || !std::isfinite(date.asDouble())) {
      return malformed("timeline entry date");
    }
    timeline.entryDates.push_back(date.asDouble());
  }
  // A missing policy is refused rather than given RemoteTimeline's atEnd default.
  if (!json.contains("policy")) return malformed("policy");
  auto parsed = policyFromJson(json["policy"]);
  if (!parsed) return parsed.error();
  timeline.policy = *parsed;
  return timeline;
}

// In points; requestDrawing multiplies this by the appearance's scale.
ui::Size activityPictureMaximum() {
  return {390, 844};
}

foundation::Result<DrawnWidget> drawnWidgetFromReply(const json::Value& result,
                                                     std::vector<std::uint8_t> payload,
                                                     ui::Size maximum, double scale) {
  auto width = numberAt(result, "width");
  auto height = numberAt(result, "height");
  // A pixel's worth of rounding either way is the renderer's, not the extension's.
  const double widest = std::ceil(maximum.width * scale) + 1;
  const double tallest = std::ceil(maximum.height * scale) + 1;
  // Sizes must also be whole numbers, which makes the int casts below exact.
  if (!width || !height || *width < 1 || *height < 1 || *width > widest || *height > tallest ||
      *width != std::floor(*width) || *height != std::floor(*height)) {
    return malformed("picture size");
  }
  DrawnWidget drawn;
  drawn.pixels.width = static_cast<int>(*width);
  drawn.pixels.height = static_cast<int>(*height);
  drawn.pixels.bytesPerRow = drawn.pixels.width * drawn.pixels.bytesPerPixel;
  // The payload must be exactly bytesPerRow × height bytes, neither short nor long. The check runs
  // before the payload is moved into the result.
  if (payload.size() !=
      static_cast<std::size_t>(drawn.pixels.bytesPerRow) * static_cast<std::size_t>(*height)) {
    return malformed("pixels");
  }
  // A missing date becomes 0 and a missing scale becomes 1. The stated scale is not compared with
  // the one that was asked for.
  drawn.date = numberAt(result, "date").value_or(0);
  drawn.scale = numberAt(result, "scale").value_or(1);
  drawn.pixels.data = std::move(payload);
  drawn.texts = textsAt(result, "texts");
  drawn.images = textsAt(result, "images");
  // A missing layout leaves it empty, but a present layout that fails its bounds or form fails the
  // whole reply.
  if (result.contains("layout")) {
    auto layout =
        render::DrawingLog::textsFromJson(result["layout"], kMaxLayoutTexts, kMaxLayoutTextBytes);
    if (!layout) return malformed("layout");
    drawn.layout.texts = std::move(*layout);
  }
  if (result.contains("layoutImages")) {
    auto pictures = render::DrawingLog::picturesFromJson(result["layoutImages"], kMaxLayoutImages,
                                                         kMaxLayoutTextBytes);
    if (!pictures) return malformed("layout images");
    drawn.layout.pictures = std::move(*pictures);
  }
  return drawn;
}

// Names are matched exactly; an unknown name gives nullopt.
std::optional<widgets::ActivityPresentation> activityPresentationNamed(std::string_view name) {
  for (const auto& [presentation, known] : kPresentations) {
    if (known == name) return presentation;
  }
  return std::nullopt;
}

std::string_view activityPresentationName(widgets::ActivityPresentation presentation) {
  for (const auto& [known, name] : kPresentations) {
    if (known == presentation) return name;
  }
  // A presentation missing from the table is named "lockScreen".
  return "lockScreen";
}

}  // namespace corvane::extensions

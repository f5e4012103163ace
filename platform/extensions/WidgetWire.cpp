#include "platform/extensions/WidgetWire.h"

#include <cmath>

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;
using widgets::TimelineReloadPolicy;

namespace {

foundation::Error malformed(const std::string& what) {
  return makeError(ErrorKind::Parse, "the extension's answer has no valid " + what);
}

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<double> numberAt(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::vector<std::string> textsAt(const nlohmann::json& object, const char* key) {
  std::vector<std::string> texts;
  auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return texts;
  for (const auto& item : *found) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

constexpr std::pair<widgets::ActivityPresentation, std::string_view> kPresentations[] = {
    {widgets::ActivityPresentation::lockScreen, "lockScreen"},
    {widgets::ActivityPresentation::expanded, "expanded"},
    {widgets::ActivityPresentation::compact, "compact"},
    {widgets::ActivityPresentation::minimal, "minimal"},
};

constexpr widgets::WidgetRenderingMode kModes[] = {widgets::WidgetRenderingMode::fullColor,
                                                   widgets::WidgetRenderingMode::accented,
                                                   widgets::WidgetRenderingMode::vibrant};

}  // namespace

nlohmann::json toJson(const widgets::WidgetConfigurationDescription& description) {
  nlohmann::json families = nlohmann::json::array();
  for (auto family : description.supportedFamilies) families.push_back(familyName(family));
  return {{"kind", description.kind},
          {"displayName", description.displayName},
          {"description", description.description},
          {"families", std::move(families)},
          {"intentType", description.intentType}};
}

nlohmann::json toJson(const WidgetAppearance& appearance) {
  return {{"family", familyName(appearance.family)},
          {"renderingMode", renderingModeName(appearance.renderingMode)},
          {"showsContainerBackground", appearance.showsContainerBackground},
          {"locale", appearance.locale},
          {"scale", appearance.scale}};
}

nlohmann::json toJson(const TimelineReloadPolicy& policy) {
  switch (policy.kind()) {
    case TimelineReloadPolicy::Kind::after:
      return {{"kind", "after"}, {"date", *policy.date()}};
    case TimelineReloadPolicy::Kind::never:
      return {{"kind", "never"}};
    case TimelineReloadPolicy::Kind::atEnd:
      break;
  }
  return {{"kind", "atEnd"}};
}

foundation::Result<WidgetBundleDescription> bundleDescriptionFromJson(const nlohmann::json& json) {
  auto widgetsArray = json.find("widgets");
  if (!json.is_object() || widgetsArray == json.end() || !widgetsArray->is_array()) {
    return malformed("widget list");
  }
  WidgetBundleDescription bundle;
  for (const auto& item : *widgetsArray) {
    if (!item.is_object()) return malformed("widget");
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

foundation::Result<WidgetAppearance> appearanceFromJson(const nlohmann::json& json) {
  if (!json.is_object()) return makeError(ErrorKind::InvalidInput, "no appearance");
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
    if (!known) return makeError(ErrorKind::InvalidInput, "unknown rendering mode " + *mode);
  }
  if (auto shown = json.find("showsContainerBackground");
      shown != json.end() && shown->is_boolean()) {
    appearance.showsContainerBackground = shown->get<bool>();
  }
  appearance.locale = optionalText(json, "locale").value_or("");
  if (auto scale = numberAt(json, "scale")) {
    // Whole pixels keep pixel art crisp; a picture bigger than this is a mistake.
    if (*scale < 1 || *scale > 8) return makeError(ErrorKind::InvalidInput, "scale out of range");
    appearance.scale = *scale;
  }
  return appearance;
}

foundation::Result<TimelineReloadPolicy> policyFromJson(const nlohmann::json& json) {
  if (!json.is_object()) return malformed("policy");
  const std::string kind = optionalText(json, "kind").value_or("");
  if (kind == "atEnd") return TimelineReloadPolicy::atEnd();
  if (kind == "never") return TimelineReloadPolicy::never();
  if (kind == "after") {
    if (auto date = numberAt(json, "date")) return TimelineReloadPolicy::after(*date);
  }
  return malformed("policy");
}

foundation::Result<RemoteTimeline> timelineFromJson(const nlohmann::json& json) {
  if (!json.is_object()) return malformed("timeline");
  RemoteTimeline timeline;
  auto handle = json.find("timeline");
  if (handle == json.end() || !handle->is_number_unsigned()) return malformed("timeline");
  timeline.handle = handle->get<std::uint64_t>();
  auto entries = json.find("entries");
  if (entries == json.end() || !entries->is_array()) return malformed("timeline entries");
  for (const auto& date : *entries) {
    if (!date.is_number() || !std::isfinite(date.get<double>())) {
      return malformed("timeline entry date");
    }
    timeline.entryDates.push_back(date.get<double>());
  }
  auto policy = json.find("policy");
  if (policy == json.end()) return malformed("policy");
  auto parsed = policyFromJson(*policy);
  if (!parsed) return parsed.error();
  timeline.policy = *parsed;
  return timeline;
}

foundation::Result<DrawnWidget> drawnWidgetFromReply(const nlohmann::json& result,
                                                     std::vector<std::uint8_t> payload) {
  auto width = numberAt(result, "width");
  auto height = numberAt(result, "height");
  if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384) {
    return malformed("picture size");
  }
  DrawnWidget drawn;
  drawn.date = numberAt(result, "date").value_or(0);
  drawn.scale = numberAt(result, "scale").value_or(1);
  drawn.pixels = ui::Bitmap::rgba(static_cast<int>(*width), static_cast<int>(*height));
  if (payload.size() != drawn.pixels.data.size()) return malformed("pixels");
  drawn.pixels.data = std::move(payload);
  drawn.texts = textsAt(result, "texts");
  drawn.images = textsAt(result, "images");
  return drawn;
}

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
  return "lockScreen";
}

}  // namespace corvane::extensions

/*
 * Builds and queries the value type for a live activity's Dynamic Island, and picks the
 * environment each presentation is drawn in. keylineTint returns a changed copy and leaves the
 * original as it was, and expandedRegion scans the regions in the order they were given.
 */
#include "platform/widgets/LiveActivity.h"

namespace corvane::widgets {

DynamicIsland::DynamicIsland(std::vector<DynamicIslandExpandedRegion> expanded, View compactLeading,
                             View compactTrailing, View minimal)
    : expanded_(std::move(expanded)),
      compactLeading_(std::move(compactLeading)),
      compactTrailing_(std::move(compactTrailing)),
      minimal_(std::move(minimal)) {}

DynamicIsland DynamicIsland::keylineTint(ui::Color color) const {
  DynamicIsland copy = *this;
  copy.keylineTint_ = color;
  return copy;
}

std::optional<View> DynamicIsland::expandedRegion(DynamicIslandRegionPosition position) const {
  for (const auto& region : expanded_) {
    if (region.position == position) return region.content;
  }
  return std::nullopt;
}

Environment activityEnvironment(ActivityPresentation presentation, Environment base) {
  // Only the lock-screen card reports systemMedium. Expanded, compact and minimal all report
  // systemSmall, and every other field of base is kept.
  base.widgetFamily = presentation == ActivityPresentation::lockScreen ? WidgetFamily::systemMedium
                                                                       : WidgetFamily::systemSmall;
  return base;
}

}  // namespace corvane::widgets

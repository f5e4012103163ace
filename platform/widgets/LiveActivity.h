#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// Where a live activity shows: the card on the lock screen (and its banner), and the Dynamic
// Island at the top of the screen, expanded, as a compact pair beside the camera, or minimal.
enum class ActivityPresentation { lockScreen, expanded, compact, minimal };

enum class DynamicIslandRegionPosition { leading, trailing, center, bottom };

struct DynamicIslandExpandedRegion {
  DynamicIslandRegionPosition position = DynamicIslandRegionPosition::center;
  double priority = 0;
  View content{};
};

// The Dynamic Island of a live activity: the regions of the expanded view, the compact leading
// and trailing views, the minimal view and the keyline tint. A value type.
class DynamicIsland {
 public:
  DynamicIsland(std::vector<DynamicIslandExpandedRegion> expanded, View compactLeading,
                View compactTrailing, View minimal);

  // The colour of the island's thin outline.
  DynamicIsland keylineTint(ui::Color color) const;

  const std::vector<DynamicIslandExpandedRegion>& expandedRegions() const { return expanded_; }
  // The content of the region at `position` (the first one given there), or nullopt.
  std::optional<View> expandedRegion(DynamicIslandRegionPosition position) const;
  const View& compactLeading() const { return compactLeading_; }
  const View& compactTrailing() const { return compactTrailing_; }
  const View& minimal() const { return minimal_; }
  std::optional<ui::Color> keylineTintColor() const { return keylineTint_; }

 private:
  std::vector<DynamicIslandExpandedRegion> expanded_;
  View compactLeading_;
  View compactTrailing_;
  View minimal_;
  std::optional<ui::Color> keylineTint_;
};

// What an activity's views are made from: the current content state and the attributes.
template <class Attributes>
struct ActivityViewContext {
  typename Attributes::ContentState state;
  Attributes attributes;
};

// A live activity widget: the lock-screen card and the Dynamic Island of an activity of
// `Attributes`. It has no kind: the host finds it by the attributes' type name. Nothing else
// is set (no background tint, no colour for the system's action buttons), so the host's
// defaults apply.
template <class Attributes>
class ActivityConfiguration {
 public:
  using Context = ActivityViewContext<Attributes>;

  ActivityConfiguration(std::string attributesType, std::function<View(const Context&)> content,
                        std::function<DynamicIsland(const Context&)> dynamicIsland)
      : attributesType_(std::move(attributesType)),
        content_(std::move(content)),
        dynamicIsland_(std::move(dynamicIsland)) {}

  const std::string& attributesType() const { return attributesType_; }
  View lockScreenView(const Context& context) const { return content_(context); }
  DynamicIsland dynamicIsland(const Context& context) const { return dynamicIsland_(context); }

 private:
  std::string attributesType_;
  std::function<View(const Context&)> content_;
  std::function<DynamicIsland(const Context&)> dynamicIsland_;
};

// The environment the host draws a presentation in: `base` with the family the host reports
// there. The lock-screen card is as wide as a medium widget and reports systemMedium; the
// Dynamic Island reports systemSmall.
Environment activityEnvironment(ActivityPresentation presentation, Environment base = {});

// The geometry of the presentations, in points, for the 390-point-wide phone of familySize().
struct ActivityMetrics {
  // The lock-screen card: full width less the screen's margins; as tall as its content, up to
  // the maximum.
  static constexpr double kCardWidth = 362;
  static constexpr double kCardMaxHeight = 160;
  static constexpr double kCardCornerRadius = 22;
  // The island.
  static constexpr double kIslandHeight = 37;
  static constexpr double kCameraWidth = 110;  // the part of the compact island over the camera
  // The trailing compact region's width, and the least the leading one gets.
  static constexpr double kCompactRegionMaxWidth = 100;
  static constexpr double kExpandedWidth = 371;
  static constexpr double kExpandedMaxHeight = 160;
  static constexpr double kExpandedSideRegionWidth = 150;
  static constexpr double kExpandedInset = 16;
  static constexpr double kExpandedCornerRadius = 44;
};

}  // namespace corvane::widgets

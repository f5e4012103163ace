#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::widgets {

// The sizes a widget comes in. The raw values are the order below (systemSmall 0 ...
// accessoryInline 6); the names ("systemSmall", ...) are what placed widgets are stored under.
enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryCircular,
  accessoryRectangular,
  accessoryInline,
};

inline constexpr WidgetFamily kAllWidgetFamilies[] = {
    WidgetFamily::systemSmall,       WidgetFamily::systemMedium,
    WidgetFamily::systemLarge,       WidgetFamily::systemExtraLarge,
    WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
    WidgetFamily::accessoryInline,
};

constexpr int rawValue(WidgetFamily family) {
  return static_cast<int>(family);
}
std::optional<WidgetFamily> widgetFamilyFromRawValue(int raw);
std::string_view familyName(WidgetFamily family);
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name);

// Home-screen families (small to extra large) as against the lock screen's accessories.
constexpr bool isAccessory(WidgetFamily family) {
  return family == WidgetFamily::accessoryCircular ||
         family == WidgetFamily::accessoryRectangular || family == WidgetFamily::accessoryInline;
}

// The size in points a widget of `family` is drawn at: the sizes of a 390 × 844 point phone
// (extra large: a pad's, the only device that has it).
ui::Size familySize(WidgetFamily family);

// The host's margin around a widget's content on every edge: from 17.0 home-screen widgets
// get one (their views keep their own padding inside it); accessories never do.
double contentMargin(WidgetFamily family, OSVersion os);

// How the host paints a widget: in its own colours, tinted in two groups (default content and
// the content marked widget-accentable), or vibrant: the lock screen's monochrome rendering.
enum class WidgetRenderingMode { fullColor, accented, vibrant };
std::string_view renderingModeName(WidgetRenderingMode mode);

}  // namespace corvane::widgets

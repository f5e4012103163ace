#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/widgets/Alignment.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/OSVersion.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::widgets {

enum class GaugeStyle { automatic, accessoryCircular };
enum class LayoutDirection { leftToRight, rightToLeft };

// The values a view tree is built and drawn under. The host sets the first group for each
// widget it draws; views read them through an EnvironmentReader or a CustomView. The second
// group is inherited down the tree: a modifier changes it for everything below, and an inner
// modifier wins over an outer one. A value type.
struct Environment {
  // Set by the host.
  WidgetFamily widgetFamily = WidgetFamily::systemSmall;
  WidgetRenderingMode widgetRenderingMode = WidgetRenderingMode::fullColor;
  // Whether the host paints the widget's container background (false where it removes it).
  bool showsWidgetContainerBackground = true;
  bool showsWidgetLabel = false;
  // A localisation identifier ("en", "zh-Hans"...); "" takes the bundle's preferred one.
  std::string locale;
  OSVersion osVersion = OSVersion::current();
  // The reading direction of the host's language. This layer always lays out from the left;
  // views that place things by hand read it to mirror them.
  LayoutDirection layoutDirection = LayoutDirection::leftToRight;

  // Inherited by descendants.
  std::optional<ui::Color> foregroundColor;  // nullopt: the primary colour
  std::optional<Font> font;                  // nullopt: body, or the inline font
  TextAlignment multilineTextAlignment = TextAlignment::leading;
  std::optional<int> lineLimit;
  double opacity = 1.0;  // product of every opacity above
  bool widgetAccentable = false;
  GaugeStyle gaugeStyle = GaugeStyle::automatic;

  // An environment for drawing a widget of `family`.
  static Environment forFamily(WidgetFamily family);
};

// The colour texts and symbols take when no foreground colour is set: the light text of the
// night-sky palette.
ui::Color primaryColor();

}  // namespace corvane::widgets

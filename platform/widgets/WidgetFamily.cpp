/*
 * Converts widget families to and from raw values and stored names, and gives each family's drawn
 * size and host content margin, plus a rendering mode's name.
 */
#include "platform/widgets/WidgetFamily.h"

#include <iterator>

namespace corvane::widgets {

namespace {

// Indexed by raw value, so the names must stay in enum order; the assertion below catches a count
// mismatch but not a reordering.
constexpr std::string_view kFamilyNames[] = {
    "systemSmall",       "systemMedium",         "systemLarge",     "systemExtraLarge",
    "accessoryCircular", "accessoryRectangular", "accessoryInline",
};
static_assert(std::size(kFamilyNames) == std::size(kAllWidgetFamilies));

}  // namespace

std::optional<WidgetFamily> widgetFamilyFromRawValue(int raw) {
  // Out-of-range values such as -1 or 7 give nullopt instead of reading past the table.
  if (raw < 0 || raw >= static_cast<int>(std::size(kAllWidgetFamilies))) return std::nullopt;
  return kAllWidgetFamilies[raw];
}

std::string_view familyName(WidgetFamily family) {
  return kFamilyNames[rawValue(family)];
}

std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name) {
  for (WidgetFamily family : kAllWidgetFamilies) {
    // Exact, case-sensitive match: "small" or "SystemSmall" find nothing and give nullopt.
    if (familyName(family) == name) return family;
  }
  return std::nullopt;
}

ui::Size familySize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
      return {158, 158};
    case WidgetFamily::systemMedium:
      return {338, 158};
    case WidgetFamily::systemLarge:
      return {338, 354};
    case WidgetFamily::systemExtraLarge:
      return {715, 338};
    case WidgetFamily::accessoryCircular:
      return {72, 72};
    case WidgetFamily::accessoryRectangular:
      return {160, 72};
    case WidgetFamily::accessoryInline:
      return {234, 26};
  }
  // Reached only for a value outside the enumerators, which gets an empty size.
  return {};
}

double contentMargin(WidgetFamily family, OSVersion os) {
  constexpr double kHomeScreenMargin = 16;
  if (isAccessory(family) || os < OSVersion{17, 0, 0}) return 0;
  return kHomeScreenMargin;
}

std::string_view renderingModeName(WidgetRenderingMode mode) {
  switch (mode) {
    case WidgetRenderingMode::fullColor:
      return "fullColor";
    case WidgetRenderingMode::accented:
      return "accented";
    case WidgetRenderingMode::vibrant:
      return "vibrant";
  }
  return "fullColor";
}

}  // namespace corvane::widgets

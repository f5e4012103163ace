/*
 * Answers whether a widget declares a family, filters a widget list down to those the gallery
 * offers, and supplies the four home-screen families a configuration gets when it names none.
 */
#include "platform/widgets/WidgetConfiguration.h"

#include <algorithm>

namespace corvane::widgets {

bool WidgetConfigurationDescription::supports(WidgetFamily family) const {
  return std::find(supportedFamilies.begin(), supportedFamilies.end(), family) !=
         supportedFamilies.end();
}

std::vector<WidgetConfigurationDescription> galleryWidgets(
    const std::vector<WidgetConfigurationDescription>& widgets) {
  std::vector<WidgetConfigurationDescription> offered;
  // copy_if keeps the list's order and any repeated kinds; widgets with no family are dropped.
  std::copy_if(widgets.begin(), widgets.end(), std::back_inserter(offered),
               [](const auto& widget) { return widget.isOffered(); });
  return offered;
}

std::vector<WidgetFamily> defaultSupportedFamilies() {
  return {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
          WidgetFamily::systemExtraLarge};
}

}  // namespace corvane::widgets

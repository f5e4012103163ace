/*
 * Chooses, by the environment's system version, between painting a widget's background itself and
 * handing it to the host's container background. Both choices use the one 17.0.0 test, so they
 * always agree.
 */
#include "CorvaneHomeWidgetExtension/views/WidgetBackground.h"

#include "platform/widgets/Layouts.h"

namespace corvane::widget {

using widgets::Environment;
using widgets::OSVersion;
using widgets::View;

bool drawsContainerBackground(const Environment& environment) {
  return environment.osVersion >= OSVersion{17, 0, 0};
}

bool widgetBackgroundShown(const Environment& environment) {
  // Before 17.0 the environment's flag is not read at all.
  return drawsContainerBackground(environment) ? environment.showsWidgetContainerBackground : true;
}

View widgetBackground(const View& view, ui::Color color) {
  return widgets::EnvironmentReader([view, color](const Environment& environment) {
    if (!drawsContainerBackground(environment)) return view.background(color);
    // From 17.0 a hidden background still gets a call, with clear instead of the colour.
    return view.containerBackground(widgetBackgroundShown(environment) ? color
                                                                       : ui::Color::clear());
  });
}

}  // namespace corvane::widget

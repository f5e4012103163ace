#pragma once

#include "platform/ui/Color.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/View.h"

namespace corvane::widget {

// Whether the host shows the widget's container background: from 17.0 what the environment
// says; before, always (there was no such choice).
bool widgetBackgroundShown(const widgets::Environment& environment);

// `view` with `color` as the widget's background: from 17.0 the container background (clear
// where the host shows none), before it a background of the colour behind the view.
widgets::View widgetBackground(const widgets::View& view, ui::Color color);

// From 17.0 the host paints the container background and insets the content itself.
bool drawsContainerBackground(const widgets::Environment& environment);

}  // namespace corvane::widget

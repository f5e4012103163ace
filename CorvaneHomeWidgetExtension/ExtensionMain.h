#pragma once

#include <memory>

#include "platform/widgets/WidgetBundle.h"

namespace corvane::widget {

// The extension's entry, as the widget host starts it in a process of its own: the process's
// bundle becomes the extension's, and the host gets the bundle it asks for its widgets.
std::unique_ptr<widgets::WidgetBundle> startExtension();

}  // namespace corvane::widget

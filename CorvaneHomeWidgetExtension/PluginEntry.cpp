// The plug-in's one exported entry: the widget host's process calls it to get the bundle.

#include "CorvaneHomeWidgetExtension/ExtensionMain.h"
#include "platform/extensions/ExtensionEntry.h"

CORVANE_WIDGET_EXTENSION(corvane::widget::startExtension());

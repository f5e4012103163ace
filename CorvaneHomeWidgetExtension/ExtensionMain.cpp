// The extension's main entry. The plug-in's one exported entry hands startExtension() to the
// process that runs the extension; that is the only line the plug-in adds here.

#include "CorvaneHomeWidgetExtension/ExtensionMain.h"

#include "CorvaneHomeWidgetExtension/CorvaneHomeWidgetBundle.h"
#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"

namespace corvane::widget {

std::unique_ptr<widgets::WidgetBundle> startExtension() {
  useExtensionBundle();
  return std::make_unique<CorvaneHomeWidgetBundle>();
}

}  // namespace corvane::widget

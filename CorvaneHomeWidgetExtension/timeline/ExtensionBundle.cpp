/*
 * Points the process's main bundle at the extension's identifier and directory, so its defaults
 * and localised tables are the extension's own.
 */
#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"

#include <string>

#include "platform/foundation/Bundle.h"

namespace corvane::widget {

void useExtensionBundle() {
  foundation::Bundle::setMainIdentifier(std::string(kExtensionBundleIdentifier));
  foundation::Bundle::setMainBundleDirectory(std::string(kExtensionBundleDirectory));
}

}  // namespace corvane::widget

/*
 * Points the process's main bundle at the widget's identifier and directory, so later
 * Bundle::main() lookups read the widget's tables.
 */
#include "CorvaneWidget/ExtensionBundle.h"

#include <string>

#include "platform/foundation/Bundle.h"

namespace corvane::today {

void useExtensionBundle() {
  foundation::Bundle::setMainIdentifier(std::string(kExtensionBundleIdentifier));
  foundation::Bundle::setMainBundleDirectory(std::string(kExtensionBundleDirectory));
}

}  // namespace corvane::today

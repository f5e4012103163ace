#pragma once

#include <string_view>

namespace corvane::widget {

// The extension's own bundle: its id (and so its standard defaults, Containers/<id>/), and its
// directory of info values, localisation tables, colours and intent definition, inside the
// resources directory; fonts and images come from what every bundle shares.
inline constexpr std::string_view kExtensionBundleIdentifier =
    "com.corvane.app.CorvaneHomeWidgetExtension";
inline constexpr std::string_view kExtensionBundleDirectory =
    "extensions/CorvaneHomeWidgetExtension";

// Makes the process's main bundle the extension's own. The process that runs the extension
// calls it once, before anything of the extension runs; tests call it in their set-up.
void useExtensionBundle();

}  // namespace corvane::widget

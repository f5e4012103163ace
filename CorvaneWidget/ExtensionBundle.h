#pragma once

#include <string_view>

namespace corvane::today {

// The Today widget's own bundle: its id (and so its standard defaults, Containers/<id>/) and
// its directory of info values, localisation tables and scene inside the resources
// directory; fonts, images and the theme come from what every bundle shares.
inline constexpr std::string_view kExtensionBundleIdentifier = "com.corvane.app.CorvaneWidget";
inline constexpr std::string_view kExtensionBundleDirectory = "extensions/CorvaneWidget";

// Makes the process's main bundle the widget's own. The process that runs the widget calls it
// once, before anything of the widget runs; tests call it in their set-up.
void useExtensionBundle();

}  // namespace corvane::today

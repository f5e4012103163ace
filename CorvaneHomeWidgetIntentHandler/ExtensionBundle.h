#pragma once

#include <string_view>

namespace corvane::intents {

// The Intents extension's own bundle: its id and its directory (info values naming the
// principal class and the intent it supports, the intent definition) inside the resources
// directory.
inline constexpr std::string_view kExtensionBundleIdentifier =
    "com.corvane.app.CorvaneHomeWidgetIntentHandler";
inline constexpr std::string_view kExtensionBundleDirectory =
    "extensions/CorvaneHomeWidgetIntentHandler";

// Makes the process's main bundle the extension's own; the process that runs it calls this
// once, before anything of the extension runs.
void useExtensionBundle();

}  // namespace corvane::intents

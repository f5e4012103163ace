#pragma once

#include <memory>

#include "platform/intents/ConfigurationOptionsProvider.h"

namespace corvane::intents {

// The extension's entry, as the system starts it in a process of its own: the process's bundle
// becomes the extension's, and the system gets what answers for the principal class
// (IntentHandler) when a widget's configuration is edited.
std::shared_ptr<ConfigurationOptionsProvider> startExtension();

}  // namespace corvane::intents

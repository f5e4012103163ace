#pragma once

#include "CorvaneShared/DynamicConfigurationIntent.h"

namespace corvane::widget {

// The widgets' configuration intent, shared with the Intents extension.
using shared::DynamicConfigurationIntent;
using shared::DynamicConfigurationIntentHandling;
using shared::DynamicConfigurationIntentResponse;
using shared::DynamicConfigurationIntentResponseCode;
using shared::Place;
using shared::PlaceResolutionResult;
using shared::rawValue;
using shared::responseCodeFromRawValue;

}  // namespace corvane::widget

#pragma once

#include <string_view>

#include "CorvaneShared/AppGroupKeys.h"
#include "platform/json/Value.h"

namespace corvane::intents {

// The Intents extension's one shared operation. Static members only; any thread.
class PublicFunction {
 public:
  // The app-group text under `key` parsed as JSON; JSON null when the suite does not open,
  // the key is absent, the value is not text or the text is not JSON. Opens the suite anew
  // on every call.
  static json::Value loadAppGroupJSON(shared::AppGroupJsonKey key);
};

}  // namespace corvane::intents

#pragma once

#include <functional>
#include <string_view>

#include "platform/extensions/ExtensionMessage.h"

namespace corvane::extensions {

// The host's way of asking an extension: a request by service and method, answered exactly
// once, on a later main-loop turn, with the service's reply or an error (the extension failed
// or went away). ExtensionProcess asks a runner process; LocalChannel asks services in this
// process (tests). Main thread.
class ExtensionChannel {
 public:
  using Done = std::function<void(ReplyResult)>;
  virtual ~ExtensionChannel() = default;
  virtual void request(std::string_view service, std::string_view method, json::Value arguments,
                       Done done) = 0;
};

}  // namespace corvane::extensions

#pragma once

#include <memory>
#include <string>

#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/ExtensionRegistry.h"

namespace corvane::extensions {

// An extension's services answering in this process, through the same requests and answers
// as a runner process (pictures included): host code runs against it on the virtual clock.
// Requests run on a later main-loop turn. Main thread.
class LocalChannel final : public ExtensionChannel {
 public:
  LocalChannel(std::shared_ptr<ExtensionRegistry> registry, std::string bundleIdentifier)
      : registry_(std::move(registry)), bundleIdentifier_(std::move(bundleIdentifier)) {}

  void request(std::string_view service, std::string_view method, json::Value arguments,
               Done done) override;

  ExtensionRegistry& registry() { return *registry_; }
  // Requests sent so far (tests).
  int requestCount() const { return requests_; }

 private:
  std::shared_ptr<ExtensionRegistry> registry_;
  std::string bundleIdentifier_;
  int requests_ = 0;
};

}  // namespace corvane::extensions

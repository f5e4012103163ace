/*
 * Runs an extension's services in this process with two main-loop hops. The request is dispatched
 * on a later turn, and each answer is posted to another turn, so `done` never runs inside
 * `request` or inside the service's `handle`.
 */
#include "platform/extensions/LocalChannel.h"

#include "platform/extensions/ExtensionServer.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::extensions {

void LocalChannel::request(std::string_view service, std::string_view method, json::Value arguments,
                           Done done) {
  // Counted at once, before the dispatch runs.
  ++requests_;
  json::Value header = json::Value::object(
      {{"service", service}, {"method", method}, {"arguments", std::move(arguments)}});
  // The task holds its own copies of the registry pointer and bundle identifier, so both stay
  // valid until it runs.
  foundation::MainLoop::main().async([registry = registry_, id = bundleIdentifier_,
                                      header = std::move(header), done = std::move(done)] {
    dispatchRequest(*registry, id, header, ReplyCallback([done](ReplyResult answer) {
      // As from another process: never inside the service's own call.
      foundation::MainLoop::main().async(
          [done, held = std::make_shared<ReplyResult>(std::move(answer))] {
            if (done) done(std::move(*held));
          });
    }));
  });
}

}  // namespace corvane::extensions

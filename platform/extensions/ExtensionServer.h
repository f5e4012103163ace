#pragma once

#include <memory>
#include <string>

#include "platform/extensions/ExtensionRegistry.h"
#include "platform/extensions/MessageSocket.h"

namespace corvane::extensions {

// Hands one request to the registry's service of its name and delivers the answer (once,
// maybe later). Requests to the "extension" service are answered here ("hello"); an unknown
// service or method answers NotFound, arguments that are not an object InvalidInput.
void dispatchRequest(ExtensionRegistry& registry, const std::string& bundleIdentifier,
                     const json::Value& request, ReplyCallback reply);

// The extension's side of the socket to its host: answers each request with its id, in the
// order the answers come (a slow request does not hold up a quick one), and quits the main
// loop when the host goes away. Lives in the extension's process; main thread.
class ExtensionServer : public std::enable_shared_from_this<ExtensionServer> {
 public:
  static std::shared_ptr<ExtensionServer> start(int fd, std::shared_ptr<ExtensionRegistry> registry,
                                                std::string bundleIdentifier);
  // Whether the host has closed its end (the process should end).
  bool hostGone() const { return hostGone_; }
  void stop();

 private:
  ExtensionServer(std::shared_ptr<ExtensionRegistry> registry, std::string bundleIdentifier)
      : registry_(std::move(registry)), bundleIdentifier_(std::move(bundleIdentifier)) {}
  void handle(Message request);

  std::shared_ptr<ExtensionRegistry> registry_;
  std::string bundleIdentifier_;
  std::shared_ptr<MessageSocket> socket_;
  bool hostGone_ = false;
};

}  // namespace corvane::extensions

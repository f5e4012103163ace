#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/extensions/ExtensionMessage.h"

namespace corvane::extensions {

// The answer to one request. Call it exactly once, on the main thread, now or later; calls
// after the first are ignored. A callback that is dropped without being called answers
// Cancelled, so a request never goes unanswered. Copyable: every copy is the same answer.
class ReplyCallback {
 public:
  ReplyCallback() = default;
  explicit ReplyCallback(std::function<void(ReplyResult)> deliver);
  void operator()(ReplyResult result) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Something an extension offers its host, by name ("widgets"; the Today widget and the
// configuration intents bring theirs): it answers the host's requests for that name. Lives in
// the extension's process; main thread.
class ExtensionService {
 public:
  virtual ~ExtensionService() = default;
  virtual std::string name() const = 0;
  // Answers `method` with `arguments`. An unknown method answers NotFound.
  virtual void handle(std::string_view method, const json::Value& arguments,
                      ReplyCallback reply) = 0;
};

// The first request a host makes of every extension process, and its answer:
//   {"service": "extension", "method": "hello"} -> {"interfaceVersion": 1, "bundleIdentifier":
//   "...", "services": ["widgets"]}
inline constexpr std::string_view kExtensionServiceName = "extension";

}  // namespace corvane::extensions

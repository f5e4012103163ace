/*
 * Records each URL, asks the handler at once, and defers only the completion to the main loop;
 * without a handler the answer is false.
 */
#include "platform/ui/ExtensionContext.h"

#include "platform/foundation/MainLoop.h"

namespace corvane::ui {

void ExtensionContext::openURL(const std::string& url, std::function<void(bool)> completion) {
  opened_.push_back(url);
  const bool taken = handler_ && handler_(url);
  if (!completion) return;
  foundation::MainLoop::main().async(
      [completion = std::move(completion), taken] { completion(taken); });
}

}  // namespace corvane::ui

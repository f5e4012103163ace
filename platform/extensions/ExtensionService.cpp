/*
 * Every copy of a `ReplyCallback` shares one `State`. The first call marks it answered and
 * delivers; if no call ever came, the last copy's release delivers Cancelled.
 */
#include "platform/extensions/ExtensionService.h"

#include <atomic>

namespace corvane::extensions {

struct ReplyCallback::State {
  std::function<void(ReplyResult)> deliver;
  bool answered = false;

  ~State() {
    if (!answered && deliver) {
      deliver(foundation::makeError(foundation::ErrorKind::Cancelled,
                                    "the extension dropped the request"));
    }
  }
};

ReplyCallback::ReplyCallback(std::function<void(ReplyResult)> deliver)
    : state_(std::make_shared<State>()) {
  state_->deliver = std::move(deliver);
}

void ReplyCallback::operator()(ReplyResult result) const {
  // A default-constructed callback has no state and ignores calls. `answered` is set before
  // delivering, so a call from inside `deliver` is ignored too.
  if (!state_ || state_->answered) return;
  state_->answered = true;
  if (state_->deliver) state_->deliver(std::move(result));
}

}  // namespace corvane::extensions

#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/widgets/Timeline.h"

namespace corvane::widgets {

// What the host learned about one completion it handed to a provider. The contract: the
// provider calls it exactly once, after its own call has returned; the platform delivers the
// result on the main queue whatever thread the provider calls from.
struct CompletionRecord {
  int calls = 0;
  bool calledDuringRequest = false;  // inside the provider's getTimeline/getSnapshot call
  bool calledOffMainThread = false;
  bool delivered = false;  // the result has reached the host

  bool keptContract() const { return calls == 1 && !calledDuringRequest; }
};

namespace detail {

template <class T>
class CompletionState : public std::enable_shared_from_this<CompletionState<T>> {
 public:
  CompletionState(std::function<void(T)> deliver, std::string what)
      : deliver_(std::move(deliver)), what_(std::move(what)) {}

  void beginRequest() {
    std::lock_guard lock(mutex_);
    inRequest_ = true;
    requestThread_ = std::this_thread::get_id();
  }
  void endRequest() {
    std::lock_guard lock(mutex_);
    inRequest_ = false;
  }

  void complete(T value) {
    {
      std::lock_guard lock(mutex_);
      ++record_.calls;
      if (record_.calls > 1) {
        // Only the first answer counts; the host is never handed two.
        if (record_.calls == 2) {
          foundation::Console::print("widget " + what_ + " completion called again; ignored");
        }
        return;
      }
      if (inRequest_ && std::this_thread::get_id() == requestThread_) {
        record_.calledDuringRequest = true;
      }
      if (!foundation::MainLoop::main().isMainThread()) record_.calledOffMainThread = true;
    }
    // Always a later turn of the main loop, even when the provider answered at once.
    auto held = std::make_shared<T>(std::move(value));
    foundation::MainLoop::main().async([self = this->shared_from_this(), held] {
      {
        std::lock_guard lock(self->mutex_);
        self->record_.delivered = true;
      }
      if (self->deliver_) self->deliver_(std::move(*held));
    });
  }

  CompletionRecord record() const {
    std::lock_guard lock(mutex_);
    return record_;
  }

 private:
  mutable std::mutex mutex_;
  CompletionRecord record_;
  bool inRequest_ = false;
  std::thread::id requestThread_;
  std::function<void(T)> deliver_;
  std::string what_;
};

}  // namespace detail

// The completion a provider calls with its answer. Copyable; every copy is the same
// completion, and only its first call counts. A default-constructed one does nothing. Any
// thread.
template <class T>
class Completion {
 public:
  Completion() = default;
  explicit Completion(std::shared_ptr<detail::CompletionState<T>> state)
      : state_(std::move(state)) {}
  void operator()(T value) const {
    if (state_) state_->complete(std::move(value));
  }

 private:
  std::shared_ptr<detail::CompletionState<T>> state_;
};

// The host's view of a completion it handed out.
template <class T>
class CompletionWatch {
 public:
  explicit CompletionWatch(std::shared_ptr<detail::CompletionState<T>> state)
      : state_(std::move(state)) {}
  CompletionRecord record() const { return state_->record(); }

 private:
  std::shared_ptr<detail::CompletionState<T>> state_;
};

// A timeline provider configured by an intent: the role a widget extension fills for each of
// its intent-configured widgets. `placeholder` answers at once and must not wait for anything;
// `getSnapshot` and `getTimeline` answer through their completion, exactly once, later.
template <TimelineEntry Entry, class Intent>
class IntentTimelineProvider {
 public:
  using EntryType = Entry;
  using IntentType = Intent;

  virtual ~IntentTimelineProvider() = default;
  virtual Entry placeholder(const TimelineProviderContext& context) = 0;
  virtual void getSnapshot(const Intent& configuration, const TimelineProviderContext& context,
                           Completion<Entry> completion) = 0;
  virtual void getTimeline(const Intent& configuration, const TimelineProviderContext& context,
                           Completion<Timeline<Entry>> completion) = 0;
};

namespace detail {

template <class T, class Ask>
CompletionWatch<T> ask(std::string what, std::function<void(T)> receive, Ask&& ask) {
  auto state = std::make_shared<CompletionState<T>>(std::move(receive), std::move(what));
  state->beginRequest();
  ask(Completion<T>(state));
  state->endRequest();
  return CompletionWatch<T>(state);
}

}  // namespace detail

// The host's side of the contract: asks `provider` and hands its answer to `receive` on the
// main queue, on a later turn than this call, at most once, whatever the provider does. The
// watch tells whether the provider kept the contract. Main thread.
template <TimelineEntry Entry, class Intent>
CompletionWatch<Timeline<Entry>> requestTimeline(IntentTimelineProvider<Entry, Intent>& provider,
                                                 const Intent& configuration,
                                                 const TimelineProviderContext& context,
                                                 std::function<void(Timeline<Entry>)> receive) {
  return detail::ask<Timeline<Entry>>(
      "timeline", std::move(receive), [&](Completion<Timeline<Entry>> completion) {
        provider.getTimeline(configuration, context, std::move(completion));
      });
}

template <TimelineEntry Entry, class Intent>
CompletionWatch<Entry> requestSnapshot(IntentTimelineProvider<Entry, Intent>& provider,
                                       const Intent& configuration,
                                       const TimelineProviderContext& context,
                                       std::function<void(Entry)> receive) {
  return detail::ask<Entry>("snapshot", std::move(receive), [&](Completion<Entry> completion) {
    provider.getSnapshot(configuration, context, std::move(completion));
  });
}

}  // namespace corvane::widgets

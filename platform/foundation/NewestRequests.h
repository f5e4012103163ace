#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <variant>

namespace corvane::foundation {

// Numbers the requests of one kind so that an answer can tell whether it still counts: only the
// answer to the newest request of its key is taken, whatever order the answers arrive in (an
// older answer arriving last would put older data over newer). Requests without a key use the
// default one (std::monostate).
//
// A request is known from begin() until its answer is taken (finish) or its key forgotten; an
// answer for a request that is no longer known is not the newest. Serials never repeat. A plain
// value; one thread.
template <class Key = std::monostate>
class NewestRequests {
 public:
  using Serial = std::uint64_t;

  // A new request for `key`, which becomes its newest.
  Serial begin(const Key& key = {}) {
    newest_[key] = ++last_;
    return last_;
  }
  // Whether `serial` is still the newest request of `key`.
  bool isNewest(Serial serial, const Key& key = {}) const {
    const auto found = newest_.find(key);
    return found != newest_.end() && found->second == serial;
  }
  // The newest request of `key`; 0 (which no request is) when none is under way.
  Serial newest(const Key& key = {}) const {
    const auto found = newest_.find(key);
    return found == newest_.end() ? 0 : found->second;
  }
  // Takes the answer to `serial`: true, and `key` is forgotten, when it was the newest; false
  // (and nothing changes) otherwise.
  bool finish(Serial serial, const Key& key = {}) {
    const auto found = newest_.find(key);
    if (found == newest_.end() || found->second != serial) return false;
    newest_.erase(found);
    return true;
  }
  // Forgets `key`: no answer asked for it so far is the newest any more.
  void forget(const Key& key = {}) { newest_.erase(key); }
  // Keys with a request under way.
  std::size_t pending() const { return newest_.size(); }

 private:
  std::map<Key, Serial> newest_;
  Serial last_ = 0;
};

}  // namespace corvane::foundation

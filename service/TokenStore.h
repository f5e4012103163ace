#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Clock.h"

namespace corvane::service {

// The bearer tokens the service has issued: random, each valid for a fixed lifetime on the
// given clock. A lifetime of 0 issues tokens that are expired at once (tests).
// Thread-safe: the server answers on several threads, so the map is guarded by a mutex.
class TokenStore {
 public:
  TokenStore(const foundation::Clock& clock, double lifetimeSeconds);

  std::string issue();
  bool isValid(std::string_view token) const;
  std::size_t size() const;

 private:
  void dropExpiredLocked(double now);

  const foundation::Clock& clock_;
  double lifetimeSeconds_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, double> expiry_;  // token -> instant it stops being valid
  double nextSweep_ = 0;
};

}  // namespace corvane::service

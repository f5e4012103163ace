/*
 * Issues tokens of kTokenLength characters from randomAlphanumeric and checks them against their
 * expiry instants, all under one mutex. issue() prunes the deque of issued tokens from its front
 * and keeps the map in step with it, while isValid() and size() only read the map.
 */
#include "service/TokenStore.h"

#include <algorithm>

#include "service/ServiceCredentials.h"

namespace corvane::service {

namespace {
constexpr std::size_t kTokenLength = 48;
}

TokenStore::TokenStore(const foundation::Clock& clock, double lifetimeSeconds,
                       std::size_t maxTokens)
    : clock_(clock),
      lifetimeSeconds_(lifetimeSeconds < 0 ? 0 : lifetimeSeconds),
      maxTokens_(std::max<std::size_t>(maxTokens, 1)) {}

std::string TokenStore::issue() {
  std::string token = randomAlphanumeric(kTokenLength);
  // The token is made and the clock read before the lock is taken, so other threads wait only for
  // the map and deque updates.
  double now = clock_.now();
  std::lock_guard lock(mutex_);
  // The oldest first: expired ones, then as many as the bound needs.
  while (!issued_.empty() && (issued_.size() >= maxTokens_ || expiry_[issued_.front()] <= now)) {
    expiry_.erase(issued_.front());
    issued_.pop_front();
  }
  expiry_[token] = now + lifetimeSeconds_;
  issued_.push_back(token);
  return token;
}

bool TokenStore::isValid(std::string_view token) const {
  // A token of any other length is rejected before the lock is taken and before the hash is
  // computed.
  if (token.size() != kTokenLength) return false;
  double now = clock_.now();
  std::lock_guard lock(mutex_);
  auto found = expiry_.find(token);
  // The comparison is strict, so a token stops being valid at its expiry instant exactly; with a
  // lifetime of 0 no token is ever valid.
  return found != expiry_.end() && now < found->second;
}

std::size_t TokenStore::size() const {
  std::lock_guard lock(mutex_);
  return expiry_.size();
}

}  // namespace corvane::service

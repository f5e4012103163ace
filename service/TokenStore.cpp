#include "service/TokenStore.h"

#include "service/ServiceCredentials.h"

namespace corvane::service {

namespace {
constexpr std::size_t kTokenLength = 48;
}

TokenStore::TokenStore(const foundation::Clock& clock, double lifetimeSeconds)
    : clock_(clock), lifetimeSeconds_(lifetimeSeconds < 0 ? 0 : lifetimeSeconds) {}

std::string TokenStore::issue() {
  std::string token = randomAlphanumeric(kTokenLength);
  double now = clock_.now();
  std::lock_guard lock(mutex_);
  dropExpiredLocked(now);
  expiry_[token] = now + lifetimeSeconds_;
  return token;
}

bool TokenStore::isValid(std::string_view token) const {
  if (token.size() != kTokenLength) return false;
  double now = clock_.now();
  std::lock_guard lock(mutex_);
  auto found = expiry_.find(std::string(token));
  return found != expiry_.end() && now < found->second;
}

std::size_t TokenStore::size() const {
  std::lock_guard lock(mutex_);
  return expiry_.size();
}

void TokenStore::dropExpiredLocked(double now) {
  // Expired tokens are forgotten now and then, so the map only holds live ones.
  if (now < nextSweep_) return;
  std::erase_if(expiry_, [now](const auto& entry) { return entry.second <= now; });
  nextSweep_ = now + 60.0;
}

}  // namespace corvane::service

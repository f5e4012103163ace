#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Clock.h"

namespace corvane::service {

// The bearer tokens the service has issued: random, each valid for a fixed lifetime on the
// given clock. A lifetime of 0 issues tokens that are expired at once (tests). At most
// `maxTokens` are kept: past that the oldest is forgotten (its holder asks for a new one, as
// after an expiry), so a client that asks for tokens in a loop costs bounded memory. Expired
// tokens are dropped as new ones are issued.
// Thread-safe: the server answers on several threads, so the store is guarded by a mutex.
class TokenStore {
 public:
  static constexpr std::size_t kDefaultMaxTokens = 10'000;

  TokenStore(const foundation::Clock& clock, double lifetimeSeconds,
             std::size_t maxTokens = kDefaultMaxTokens);

  std::string issue();
  bool isValid(std::string_view token) const;
  // Tokens held (live ones, and expired ones not yet dropped).
  std::size_t size() const;

 private:
  const foundation::Clock& clock_;
  double lifetimeSeconds_;
  std::size_t maxTokens_;
  mutable std::mutex mutex_;
  // Looked up by the view the request holds, without a copy of the token.
  struct TokenHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view token) const {
      return std::hash<std::string_view>()(token);
    }
  };
  // token -> instant it stops being valid
  std::unordered_map<std::string, double, TokenHash, std::equal_to<>> expiry_;
  // Tokens in the order they were issued, which with one lifetime is the order they expire.
  std::deque<std::string> issued_;
};

}  // namespace corvane::service

/*
 * Checks token issue and expiry against a virtual clock, so every instant in these tests is exact
 * and set by hand. Each test builds a store from the clock, a lifetime in seconds and, optionally,
 * a bound on how many tokens it holds. It then issues tokens, moves the clock and asks isValid and
 * size.
 */
#include "service/TokenStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane::service {
namespace {

TEST(TokenStoreTest, aTokenIsValidForItsLifetimeAndNotAMomentLonger) {
  foundation::VirtualClock clock(1'000.0);
  TokenStore store(clock, 3600);
  std::string token = store.issue();
  EXPECT_TRUE(store.isValid(token));
  clock.set(1'000.0 + 3599.9);
  EXPECT_TRUE(store.isValid(token));
  // The end of the lifetime is exclusive. A token issued at 1000 with 3600 s is still valid at
  // 4599.9 and refused at exactly 4600.
  clock.set(1'000.0 + 3600.0);
  EXPECT_FALSE(store.isValid(token));
}

TEST(TokenStoreTest, onlyIssuedTokensAreValid) {
  foundation::VirtualClock clock;
  TokenStore store(clock, 3600);
  std::string first = store.issue();
  std::string second = store.issue();
  EXPECT_NE(first, second);
  EXPECT_FALSE(store.isValid(""));
  std::string altered = first;
  // Swapping the first character for a different letter keeps the length the same, so only an
  // exact match with an issued token passes.
  altered[0] = altered[0] == 'a' ? 'b' : 'a';
  EXPECT_FALSE(store.isValid(altered));
  EXPECT_FALSE(store.isValid(first + "x"));
}

TEST(TokenStoreTest, lifetimeZeroIssuesExpiredTokens) {
  foundation::VirtualClock clock;
  TokenStore store(clock, 0);
  EXPECT_FALSE(store.isValid(store.issue()));
}

TEST(TokenStoreTest, forgetsExpiredTokens) {
  foundation::VirtualClock clock(0);
  TokenStore store(clock, 10);
  for (int i = 0; i < 5; ++i) store.issue();
  // The five tokens issued at 0 lapsed at 10. Issuing at 100 leaves only the new token, so issuing
  // drops the expired ones.
  clock.set(100);
  store.issue();
  EXPECT_EQ(store.size(), 1u);
}

TEST(TokenStoreTest, aHundredThousandRequestsKeepOnlyTheNewestTokens) {
  foundation::VirtualClock clock(0);
  TokenStore store(clock, 3600);
  const std::string first = store.issue();
  std::string last;
  std::size_t most = 0;
  for (int i = 0; i < 100'000; ++i) {
    last = store.issue();
    most = std::max(most, store.size());
  }
  EXPECT_EQ(most, TokenStore::kDefaultMaxTokens);
  EXPECT_FALSE(store.isValid(first));
  EXPECT_TRUE(store.isValid(last));
}

TEST(TokenStoreTest, theBoundDropsTheOldestFirst) {
  foundation::VirtualClock clock(0);
  // The third argument is the bound. The fourth issue evicts the first token, not the newest.
  TokenStore store(clock, 3600, 3);
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) tokens.push_back(store.issue());
  EXPECT_EQ(store.size(), 3u);
  EXPECT_FALSE(store.isValid(tokens[0]));
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(store.isValid(tokens[i])) << i;
}

}  // namespace
}  // namespace corvane::service

#include "service/TokenStore.h"

#include <gtest/gtest.h>

namespace corvane::service {
namespace {

TEST(TokenStoreTest, aTokenIsValidForItsLifetimeAndNotAMomentLonger) {
  foundation::VirtualClock clock(1'000.0);
  TokenStore store(clock, 3600);
  std::string token = store.issue();
  EXPECT_TRUE(store.isValid(token));
  clock.set(1'000.0 + 3599.9);
  EXPECT_TRUE(store.isValid(token));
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
  clock.set(100);
  store.issue();
  EXPECT_EQ(store.size(), 1u);
}

}  // namespace
}  // namespace corvane::service

#include "platform/foundation/NewestRequests.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::foundation {
namespace {

TEST(NewestRequestsTest, onlyTheNewestRequestOfAKeyIsTakenAndOnlyOnce) {
  NewestRequests<std::string> requests;
  const auto older = requests.begin("w1");
  const auto other = requests.begin("w2");
  const auto newer = requests.begin("w1");
  // Whatever order the answers come in.
  EXPECT_FALSE(requests.finish(older, "w1"));
  EXPECT_TRUE(requests.isNewest(newer, "w1"));
  EXPECT_TRUE(requests.finish(newer, "w1"));
  EXPECT_FALSE(requests.finish(newer, "w1")) << "an answer is taken once";
  EXPECT_EQ(requests.newest("w1"), 0u);
  // Keys stand apart; a forgotten key's request is no longer the newest.
  EXPECT_TRUE(requests.isNewest(other, "w2"));
  requests.forget("w2");
  EXPECT_FALSE(requests.isNewest(other, "w2"));
  EXPECT_EQ(requests.pending(), 0u);
  // Serials never repeat, also for a key asked again.
  EXPECT_GT(requests.begin("w1"), newer);
}

}  // namespace
}  // namespace corvane::foundation

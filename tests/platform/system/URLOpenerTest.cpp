#include "platform/system/URLOpener.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::system {
namespace {

TEST(URLOpenerTest, dispatchesBySchemeWithoutRegardToCase) {
  auto& opener = URLOpener::shared();
  std::vector<std::string> opened;
  opener.registerHandler("HTTPS", [&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  opener.registerHandler("mailto", [](const std::string&) { return false; });

  EXPECT_TRUE(opener.open("Https://example.com/review"));
  EXPECT_FALSE(opener.open("mailto:someone@example.com"));  // the handler declined
  EXPECT_FALSE(opener.open("ftp://example.com"));           // no handler
  EXPECT_FALSE(opener.open("no scheme at all"));
  EXPECT_FALSE(opener.open(":empty"));
  EXPECT_EQ(opened, std::vector<std::string>{"Https://example.com/review"});
  EXPECT_TRUE(opener.canOpen("https://x"));
  EXPECT_FALSE(opener.canOpen("1http://x"));

  opener.removeHandler("https");
  EXPECT_FALSE(opener.canOpen("https://x"));
  opener.resetForTesting();
  EXPECT_FALSE(opener.canOpen("mailto:x"));
}

}  // namespace
}  // namespace corvane::system

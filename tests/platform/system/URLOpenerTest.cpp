/*
 * Tests the shared URL opener, which picks a handler by the URL's scheme, compared without regard
 * to case. open fails when the scheme is missing or empty, when no handler is registered, or when
 * the handler declines. The desktop setup installs a web handler only when a display is present,
 * and a mail handler only when the program lookup for mailto finds one. A web fallback rewrites a
 * scheme to https and uses that handler. Because the opener is one shared instance, tests call
 * resetForTesting to drop handlers left behind.
 */
#include "platform/system/URLOpener.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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
  // The scheme before the colon is empty, so no handler matches.
  EXPECT_FALSE(opener.open(":empty"));
  EXPECT_EQ(opened, std::vector<std::string>{"Https://example.com/review"});
  EXPECT_TRUE(opener.canOpen("https://x"));
  EXPECT_FALSE(opener.canOpen("1http://x"));

  // Removal also ignores case: the handler was registered as HTTPS and is removed as https.
  opener.removeHandler("https");
  EXPECT_FALSE(opener.canOpen("https://x"));
  opener.resetForTesting();
  EXPECT_FALSE(opener.canOpen("mailto:x"));
}

TEST(URLOpenerTest, theDesktopTakesMailOnlyWhereAMailProgramIsSet) {
  auto& opener = URLOpener::shared();
  struct Case {
    bool display;
    std::optional<std::string> mailProgram;
    bool web;
    bool mail;
  };
  // Without a display neither handler is installed and the lookup is never asked; with a display,
  // mail depends on what the lookup returns.
  const Case cases[] = {
      {true, "mail-client.desktop", true, true},
      {true, std::nullopt, true, false},
      {false, "mail-client.desktop", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.display << " " << c.mailProgram.value_or("none"));
    opener.resetForTesting();
    std::vector<std::string> launched;
    std::vector<std::string> asked;
    opener.installDesktopHandlers(
        c.display,
        [&](std::string_view scheme) {
          asked.emplace_back(scheme);
          return c.mailProgram;
        },
        [&](const std::string& url) {
          launched.push_back(url);
          return true;
        });
    EXPECT_EQ(opener.canOpen("https://example.com"), c.web);
    EXPECT_EQ(opener.canOpen("mailto:someone@example.com"), c.mail);
    EXPECT_EQ(opener.open("mailto:someone@example.com?subject=Hi"), c.mail);
    EXPECT_EQ(launched.size(), c.mail ? 1u : 0u);
    // The lookup is asked exactly once, for mailto, and only when there is a display.
    EXPECT_EQ(asked, c.display ? std::vector<std::string>{"mailto"} : std::vector<std::string>{});
  }
  opener.resetForTesting();
}

TEST(URLOpenerTest, storeLinksOpenAsWebPagesThroughTheHttpsHandler) {
  auto& opener = URLOpener::shared();
  opener.resetForTesting();
  std::vector<std::string> opened;
  opener.registerWebFallback("AppStore");
  // Registering https as its own fallback has no effect, and the appstore link fails until an
  // https handler exists.
  opener.registerWebFallback("https");  // never its own fallback
  EXPECT_FALSE(opener.open("appstore://store.example/app/id1?action=write-review"));
  opener.registerHandler("https", [&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(opener.open("appstore://store.example/app/id1?action=write-review"));
  EXPECT_FALSE(opener.open("appstore:"));
  // Only the scheme is swapped; host, path and query pass through unchanged.
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app/id1?action=write-review"});
  opener.resetForTesting();
}

TEST(URLOpenerTest, theDesktopProgramLookupRefusesWhatIsNoScheme) {
  // Empty text, spaces, a leading dash and a path with separators each give nullopt.
  for (const char* scheme : {"", "mail to", "-x", "x/../y", "--help"}) {
    SCOPED_TRACE(scheme);
    EXPECT_EQ(URLOpener::desktopProgramFor(scheme), std::nullopt);
  }
}

}  // namespace
}  // namespace corvane::system

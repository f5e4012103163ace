/*
 * Checks how the service parses its command line. A full argument list sets every option, an empty
 * list gives the defaults, and each malformed value is refused with a message that names the
 * offending option.
 */
#include "service/ServiceOptions.h"

#include <gtest/gtest.h>

namespace corvane::service {
namespace {

TEST(ServiceOptionsTest, readsEveryOption) {
  // "--omit" is given twice and both values land in one set; "--aq-index-zero" and "--aq-fail" are
  // bare flags that take no value.
  auto parsed = ServiceOptions::parse({"--device-dir",
                                       "/tmp/dev",
                                       "--port",
                                       "8443",
                                       "--host",
                                       "0.0.0.0",
                                       "--token-lifetime",
                                       "0",
                                       "--ip-location",
                                       "35.689499,139.691711",
                                       "--now",
                                       "1705287600",
                                       "--omit",
                                       "conditionsshort",
                                       "--omit",
                                       "data",
                                       "--aq-source",
                                       "mock",
                                       "--aq-index-zero",
                                       "--aq-fail"});
  // gtest evaluates the streamed message only when the assertion fails, so error() is read only
  // for a failed parse.
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const ServiceOptions& o = *parsed;
  EXPECT_EQ(o.deviceDir, "/tmp/dev");
  EXPECT_EQ(o.port, 8443);
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.tokenLifetimeSeconds, 0);
  EXPECT_DOUBLE_EQ(o.ipLatitude, 35.689499);
  EXPECT_DOUBLE_EQ(o.ipLongitude, 139.691711);
  EXPECT_EQ(o.pinnedNowSeconds, 1705287600);
  // Repeated --omit values collect into a std::set, so order does not matter and a duplicate would
  // appear only once.
  EXPECT_EQ(o.documents.omittedProducts, (std::set<std::string>{"conditionsshort", "data"}));
  EXPECT_EQ(o.documents.airQualitySource, "mock");
  EXPECT_TRUE(o.documents.airQualityIndexZero);
  EXPECT_TRUE(o.airQualityFails);
}

TEST(ServiceOptionsTest, defaultsAreLoopbackAFreePortAndAnHourLongTokens) {
  auto parsed = ServiceOptions::parse({});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->host, "127.0.0.1");
  EXPECT_EQ(parsed->port, 0);
  EXPECT_EQ(parsed->tokenLifetimeSeconds, 3600);
  // With no --now given, pinnedNowSeconds tests false.
  EXPECT_FALSE(parsed->pinnedNowSeconds);
}

TEST(ServiceOptionsTest, refusesBadValuesNamingTheOption) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  };
  // The cases cover a port above 65535, a fractional port, a missing value, a negative lifetime, a
  // latitude past 90, a single coordinate, an unknown product, a non-numeric time and an unknown
  // option.
  for (const Case& c :
       {Case{{"--port", "70000"}, "--port"}, Case{{"--port", "8.5"}, "--port"},
        Case{{"--port"}, "--port"}, Case{{"--token-lifetime", "-1"}, "--token-lifetime"},
        Case{{"--ip-location", "91,0"}, "--ip-location"},
        Case{{"--ip-location", "35.7"}, "--ip-location"}, Case{{"--omit", "almanac"}, "--omit"},
        Case{{"--now", "soon"}, "--now"}, Case{{"--verbose"}, "--verbose"}}) {
    SCOPED_TRACE(c.named);
    auto parsed = ServiceOptions::parse(c.arguments);
    ASSERT_FALSE(parsed.ok());
    // find() checks that the option's own spelling appears in the message, so a generic error text
    // would fail.
    EXPECT_NE(parsed.error().message.find(c.named), std::string::npos) << parsed.error().message;
  }
}

}  // namespace
}  // namespace corvane::service

/*
 * Tests how ServiceSettings reads config/service.json from the device directory and lets
 * environment variables override it. It also covers caching in current(), and the one-line
 * diagnosis that problem() gives for a file, or a variable, that cannot reach the service. Every
 * problem line is checked to hold no newline, secret or key text. Hostile settings and CA files
 * are refused unread. Only the settings file is moved aside, and an unusable CA file makes
 * requests use "/dev/null". The ServiceEndpoints tests then check the exact URL texts built from a
 * base and a secret, and that a base other than https yields a path only.
 */
#include "CorvaneShared/ServiceSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneShared/ServiceEndpoints.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/security/RsaKeyPair.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::shared {
namespace {

using foundation::DeviceDirectory;

// A secret of 64 characters that is easy to search for, so tests can assert that it never appears
// in a problem line.
const std::string kSecret(64, 'a');

class ServiceSettingsTest : public ::testing::Test {
 protected:
  // Unsets every override variable, so that a value set by one test cannot steer the load of the
  // next.
  void TearDown() override {
    for (const char* name : {"CORVANE_SERVICE_BASE_URL", "CORVANE_API_SECRET",
                             "CORVANE_PRIVATE_KEY", "CORVANE_CA_FILE", "CORVANE_APP_GROUP"}) {
      ::unsetenv(name);
    }
  }
  // Writes to the same path that load() and problem() read.
  void writeServiceFile(std::string_view text) {
    ASSERT_TRUE(
        DeviceDirectory::writeFileAtomically(DeviceDirectory::configDir() / "service.json", text));
  }
  testing::TestEnvironment env_;
};

// A relative caFile is resolved against the config directory ("ca.pem" becomes configDir/ca.pem),
// and storeScheme takes its default when the file names none.
TEST_F(ServiceSettingsTest, readsTheServiceFile) {
  writeServiceFile(R"({"baseURL": "https://127.0.0.1:8443", "apiSecret": ")" + kSecret +
                   R"(", "privateKey": "MIIC\nXQ==", "caFile": "ca.pem",
                      "appGroup": "group.test"})");
  const ServiceSettings settings = ServiceSettings::load();
  EXPECT_EQ(settings.baseURL, "https://127.0.0.1:8443");
  EXPECT_EQ(settings.apiSecret, kSecret);
  EXPECT_EQ(settings.privateKey, "MIIC\nXQ==");
  EXPECT_EQ(settings.caFile, (DeviceDirectory::configDir() / "ca.pem").string());
  EXPECT_EQ(settings.appGroup, "group.test");
  EXPECT_EQ(settings.storeScheme, ServiceSettings::kDefaultStoreScheme);
}

// "" comes first, so no file exists yet for that case. A file that is not JSON or not an object,
// or that has a number for baseURL, leaves every service value empty, while appGroup falls back to
// its default.
TEST_F(ServiceSettingsTest, missingOrBrokenFileLeavesServiceValuesEmpty) {
  for (const char* content : {"", "not json", "[1, 2]", R"({"baseURL": 8443, "caFile": ""})"}) {
    SCOPED_TRACE(content);
    if (*content) writeServiceFile(content);
    const ServiceSettings settings = ServiceSettings::load();
    EXPECT_EQ(settings.baseURL, "");
    EXPECT_EQ(settings.apiSecret, "");
    EXPECT_EQ(settings.privateKey, "");
    EXPECT_EQ(settings.caFile, "");
    EXPECT_EQ(settings.appGroup, "group.com.corvane.weather");
  }
}

// Each non-empty variable replaces the file's value, and CORVANE_CA_FILE is taken as the absolute
// path it gives.
TEST_F(ServiceSettingsTest, environmentOverridesTheFile) {
  writeServiceFile(R"({"baseURL": "https://127.0.0.1:8443", "apiSecret": "file",
                      "caFile": "/etc/ca.pem", "appGroup": "group.file"})");
  ::setenv("CORVANE_SERVICE_BASE_URL", "https://weather.example:9443", 1);
  ::setenv("CORVANE_API_SECRET", kSecret.c_str(), 1);
  ::setenv("CORVANE_PRIVATE_KEY", "S0VZ", 1);
  ::setenv("CORVANE_CA_FILE", "/tmp/other-ca.pem", 1);
  ::setenv("CORVANE_APP_GROUP", "", 1);  // empty: the file's value stays
  const ServiceSettings settings = ServiceSettings::load();
  EXPECT_EQ(settings.baseURL, "https://weather.example:9443");
  EXPECT_EQ(settings.apiSecret, kSecret);
  EXPECT_EQ(settings.privateKey, "S0VZ");
  EXPECT_EQ(settings.caFile, "/tmp/other-ca.pem");
  EXPECT_EQ(settings.appGroup, "group.file");
}

// current() loads once and caches, so the second file write is not seen. setCurrent replaces the
// cached value, and resetCurrent makes the next current() load the file again, which is why
// "second" appears.
TEST_F(ServiceSettingsTest, currentIsLoadedOnceUntilReplacedOrReset) {
  writeServiceFile(R"({"apiSecret": "first"})");
  EXPECT_EQ(ServiceSettings::current().apiSecret, "first");
  writeServiceFile(R"({"apiSecret": "second"})");
  EXPECT_EQ(ServiceSettings::current().apiSecret, "first");
  ServiceSettings injected;
  injected.apiSecret = "injected";
  ServiceSettings::setCurrent(injected);
  EXPECT_EQ(ServiceSettings::current().apiSecret, "injected");
  ServiceSettings::resetCurrent();
  EXPECT_EQ(ServiceSettings::current().apiSecret, "second");
}

// problem() names the file with its full path and says what is wrong, in one line that holds no
// secret and no part of the key.
TEST_F(ServiceSettingsTest, aFileThatCannotReachAServiceIsNamedWithWhatIsWrongAndNoValue) {
  // A real key, so that only the "damaged key" case fails the key check. That case cuts the Base64
  // text to 200 characters.
  auto pair = security::generateRsaKeyPair(1024);
  ASSERT_TRUE(pair);
  const std::string key = security::base64Encode(pair->privateKeyDer);
  // Builds a file with all three required keys, with extra text spliced in before the closing
  // brace.
  auto file = [&](const std::string& baseURL, const std::string& privateKey,
                  const std::string& extra = "") {
    return R"({"baseURL": ")" + baseURL + R"(", "apiSecret": ")" + kSecret +
           R"(", "privateKey": ")" + privateKey + "\"" + extra + "}";
  };
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    const char* says;
  };
  // In "missing keys", an empty apiSecret counts as missing, just like an absent privateKey.
  const std::vector<Case> cases{
      {"no file", "", "is missing"},
      {"broken JSON", R"({"apiSecret": ")" + kSecret + R"(", "privateKey": ")" + key + "\",\n",
       "is not valid JSON (at line 2"},
      {"not an object", "[\"" + kSecret + "\"]", "holds no JSON object"},
      {"missing keys", R"({"baseURL": "https://127.0.0.1:8443", "apiSecret": ""})",
       R"(has no "apiSecret", "privateKey")"},
      {"a number for the URL", R"({"baseURL": 8443, "apiSecret": "x", "privateKey": "y"})",
       R"("baseURL" must be text)"},
      {"a full service URL", file("https://127.0.0.1:8443/app/corvane/v2/?secret=" + kSecret, key),
       R"("baseURL" is not a URL)"},
      {"no scheme", file("127.0.0.1:8443", key), R"("baseURL" is not a URL)"},
      {"plain http", file("http://127.0.0.1:8443", key),
       R"("baseURL" is plain http, which is refused)"},
      {"a damaged key", file("https://127.0.0.1:8443", key.substr(0, 200)),
       R"("privateKey" is not the Base64 text of an RSA private key)"},
      {"no CA file", file("https://127.0.0.1:8443", key, R"(, "caFile": "nowhere.pem")"),
       R"("caFile" names no file)"},
      // A loop of links cannot be read even by root, whom mode bits do not stop.
      {"an unreadable CA file", file("https://127.0.0.1:8443", key, R"(, "caFile": "loop.pem")"),
       R"("caFile" cannot be read ()"},
  };
  const std::string path = (DeviceDirectory::configDir() / "service.json").string();
  const auto loop = DeviceDirectory::configDir() / "loop.pem";
  ASSERT_TRUE(DeviceDirectory::ensureDirectory(DeviceDirectory::configDir()));
  // A link to itself cannot be opened by any user, so the last case fails with a read error rather
  // than "names no file".
  std::filesystem::create_symlink(loop, loop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no settings file, so a case with empty content checks the missing-file
    // message.
    std::filesystem::remove(path);
    if (!c.content.empty()) writeServiceFile(c.content);
    const std::string line = ServiceSettings::problem();
    EXPECT_NE(line.find("config/service.json (" + path + ")"), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    // The first 40 characters of the key must not leak into the line, not even when the key is the
    // damaged part.
    EXPECT_EQ(line.find(key.substr(0, 40)), std::string::npos) << line;
  }

  std::filesystem::remove(path);
  // The settings file itself as a self-link gives "cannot be read" with the system's ELOOP text.
  std::filesystem::create_symlink(path, path);
  EXPECT_NE(ServiceSettings::problem().find(path + ") cannot be read (" + std::strerror(ELOOP)),
            std::string::npos);
  std::filesystem::remove(path);

  writeServiceFile(file("https://127.0.0.1:8443", key));
  // A complete file gives an empty problem line, which is the sign that the service can be
  // reached.
  EXPECT_EQ(ServiceSettings::problem(), "");
  // The environment may supply what the file lacks.
  std::filesystem::remove(path);
  ::setenv("CORVANE_SERVICE_BASE_URL", "https://weather.example", 1);
  ::setenv("CORVANE_API_SECRET", kSecret.c_str(), 1);
  ::setenv("CORVANE_PRIVATE_KEY", key.c_str(), 1);
  // With no file at all, the three variables alone give the service what it needs.
  EXPECT_EQ(ServiceSettings::problem(), "");
}

// The environment overrides the file, so a bad value that came from there is named by its
// variable: the file is not what needs mending.
TEST_F(ServiceSettingsTest, aBadValueFromTheEnvironmentIsNamedByItsVariable) {
  auto pair = security::generateRsaKeyPair(1024);
  ASSERT_TRUE(pair);
  const std::string key = security::base64Encode(pair->privateKeyDer);
  writeServiceFile(R"({"baseURL": "https://127.0.0.1:8443", "apiSecret": ")" + kSecret +
                   R"(", "privateKey": ")" + key + R"("})");
  // Confirms the file alone is sound, so each failure below comes from the one variable that case
  // sets.
  ASSERT_EQ(ServiceSettings::problem(), "");
  const struct {
    const char* variable;
    const char* value;
    const char* says;
  } cases[] = {
      {"CORVANE_SERVICE_BASE_URL", "http://127.0.0.1:8443", "is plain http, which is refused"},
      {"CORVANE_SERVICE_BASE_URL", "127.0.0.1:8443", "is not a URL of the form https://HOST"},
      {"CORVANE_PRIVATE_KEY", "S0VZ", "is not the Base64 text of an RSA private key"},
      {"CORVANE_CA_FILE", "/nowhere/ca.pem", "names no file (/nowhere/ca.pem)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ::setenv(c.variable, c.value, 1);
    const std::string line = ServiceSettings::problem();
    ::unsetenv(c.variable);
    // rfind(…, 0) == 0 means the line starts with "$VARIABLE (from the environment".
    EXPECT_EQ(line.rfind(std::string("$") + c.variable + " (from the environment", 0), 0u) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_NE(line.find("mend it or unset it"), std::string::npos) << line;
  }
}

// What an outside hand leaves at the settings file or at the CA file neither stalls a program
// nor fills its memory: it is refused unread and named in the one line; the TLS library is
// never handed it. The settings file is ours and moved aside; a CA file is the user's wherever
// it lies, and stays as it is.
TEST_F(ServiceSettingsTest, aSettingsOrCaFileThatCannotBeUsedIsRefusedAndOnlyTheSettingsMove) {
  auto pair = security::generateRsaKeyPair(1024);
  ASSERT_TRUE(pair);
  // One CA path lies inside the device directory and one in a temporary directory outside it. The
  // refusal must not depend on where the file lies.
  const auto settingsFile = DeviceDirectory::configDir() / "service.json";
  const auto inDeviceDir = DeviceDirectory::root() / "service" / "ca.pem";
  const auto elsewhere = testing::makeTempDir("corvane-ca") / "ca.pem";
  auto settingsNaming = [&](const std::filesystem::path& ca) {
    return R"({"baseURL": "https://127.0.0.1:8443", "apiSecret": ")" + kSecret +
           R"(", "privateKey": ")" + security::base64Encode(pair->privateKeyDer) +
           R"(", "caFile": ")" + ca.string() + R"("})";
  };
  // Each hostile kind is placed at the settings path, sized against the settings bound. It must
  // load as empty settings, and problem() must name the refusal reason and where the file was
  // moved.
  for (const auto& c : testing::kHostileFiles) {
    SCOPED_TRACE(c.name);
    testing::placeHostileFile(settingsFile, c.kind, ServiceSettings::kMaxSettingsFileBytes);
    EXPECT_EQ(ServiceSettings::load().baseURL, "");
    const std::string line = ServiceSettings::problem();
    EXPECT_NE(line.find("config/service.json (" + settingsFile.string() + ") refused (" + c.reason),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("; moved aside as service.json.corrupt-1700000000; "), std::string::npos)
        << line;
    // Removes the moved-aside file, so the next kind's move does not meet a file already there.
    std::filesystem::remove(settingsFile.string() + ".corrupt-1700000000");

    // The settings file is sound here and names a hostile CA file, sized against the CA bound.
    for (const auto& caFile : {inDeviceDir, elsewhere}) {
      SCOPED_TRACE(caFile.string());
      writeServiceFile(settingsNaming(caFile));
      testing::placeHostileFile(caFile, c.kind, ServiceSettings::kMaxCaFileBytes);
      const std::string caLine = ServiceSettings::problem();
      EXPECT_NE(caLine.find(R"("caFile" refused ()" + caFile.string() + ": " + c.reason),
                std::string::npos)
          << caLine;
      EXPECT_EQ(caLine.find("moved aside"), std::string::npos) << caLine;
      // symlink_status sees a link even when its target cannot be reached, so this proves the CA
      // path was left in place and not moved.
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(caFile)));
      // A refused CA file is not handed on to requests: they are given "/dev/null" instead.
      EXPECT_EQ(ServiceSettings::load().caFileForRequests(), "/dev/null");
      std::filesystem::remove(caFile);
    }
  }
  std::filesystem::remove_all(elsewhere.parent_path());
}

// The first current() prints the problem, and a second call prints nothing more.
TEST_F(ServiceSettingsTest, theProblemIsPrintedOnceWhenTheSettingsAreFirstLoaded) {
  foundation::ConsoleCapture console;
  writeServiceFile("{broken");
  ServiceSettings::current();
  ServiceSettings::current();
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_NE(console.lines()[0].find("is not valid JSON"), std::string::npos);
  EXPECT_FALSE(ServiceSettings::currentReachesService());
  ServiceSettings::setCurrent(ServiceSettings{});
  // Settings given through setCurrent are not checked, so even empty ones count as reaching the
  // service.
  EXPECT_TRUE(ServiceSettings::currentReachesService()) << "given settings are taken as they are";
}

// A base URL and secret, enough for building URLs.
ServiceSettings urlSettings() {
  ServiceSettings settings;
  settings.baseURL = "https://127.0.0.1:8443";
  settings.apiSecret = kSecret;
  return settings;
}

// Coordinates are rounded to one decimal: 35.689499 to "35.7", -2.100006 to "-2.1", -0.04 to
// "-0.0" and 31.0 to "31.0". The credentials come before them.
TEST(ServiceEndpoints, urlTextsAreExact) {
  const ServiceSettings settings = urlSettings();
  const std::string base = "https://127.0.0.1:8443/app/corvane/v2/";
  const std::string credentials = "?id=6499000001&secret=" + kSecret;
  EXPECT_EQ(ServiceEndpoints::tokenURL(settings), base + "gettoken.aspx" + credentials);
  EXPECT_EQ(ServiceEndpoints::ipAddressURL(settings), base + "getipaddress.aspx" + credentials);
  EXPECT_EQ(ServiceEndpoints::weatherURL(settings, 35.689499, 139.691711),
            base + "getweather.aspx" + credentials + "&latitude=35.7&longitude=139.7");
  EXPECT_EQ(ServiceEndpoints::airQualityURL(settings, -2.100006, -0.04),
            base + "getairquality.aspx" + credentials + "&latitude=-2.1&longitude=-0.0");
  EXPECT_EQ(ServiceEndpoints::airQualityFallbackURL(settings, 31.0, 121.0),
            base + "getairquality2.aspx" + credentials + "&latitude=31.0&longitude=121.0");
}

// A base that ends in "/" still yields one slash before "app".
TEST(ServiceEndpoints, trailingSlashOfTheBaseIsNotDoubled) {
  ServiceSettings settings = urlSettings();
  settings.baseURL += "/";
  EXPECT_EQ(ServiceEndpoints::serviceBase(settings), "https://127.0.0.1:8443/app/corvane/v2/");
}

// The secret goes out only over https: on any other base a URL is the path alone, which no
// client can send anywhere.
TEST(ServiceEndpoints, aBaseThatIsNotHttpsGivesNoURLThatCanBeSent) {
  // Plain http, no scheme and an upper-case "HTTP" are all refused. Each URL then starts with the
  // service path, and no host is given.
  for (const char* base : {"http://127.0.0.1:8443", "127.0.0.1:8443", "HTTP://weather.example"}) {
    SCOPED_TRACE(base);
    ServiceSettings settings = urlSettings();
    settings.baseURL = base;
    EXPECT_EQ(ServiceEndpoints::tokenURL(settings).rfind("/app/corvane/v2/gettoken.aspx?id=", 0),
              0u);
    EXPECT_EQ(ServiceEndpoints::weatherURL(settings, 1, 2).rfind("/app/corvane/v2/", 0), 0u);
  }
}

}  // namespace
}  // namespace corvane::shared

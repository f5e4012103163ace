/*
 * Checks Bundle::main(): reading info values, overriding them per identifier, a bundle directory
 * of its own that wins for info, string tables and resources, localized lookup through the nearest
 * table, the preferred localization taken from environment variables, resource paths kept inside
 * the resource directory, and the shipped tables' keys and order. Tests change what the main
 * bundle reports through Bundle's static setters, such as the resource directory, identifier,
 * bundle directory and preferred localization. ScopedEnvironment sets environment variables and
 * puts them back when it goes out of scope.
 */
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/support/WeatherPhraseList.h"

namespace corvane::foundation {
namespace {

namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  testing::TestEnvironment testEnvironment;
  // A reference to the one main bundle, so the static setters change what this member reports.
  Bundle& bundle = Bundle::main();
};

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
 public:
  void set(const char* name, const char* value) {
    // Only the first value seen for a name is saved, so setting the same name twice still puts the
    // original back.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // nullopt records that the variable was absent, so it is unset again rather than set to an
      // empty value.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // A null value unsets the variable.
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(BundleTest, readsInformationValues) {
  EXPECT_EQ(bundle.infoString("CFBundleDisplayName"), "Corvane");
  EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), "1.0.0");
  EXPECT_EQ(bundle.infoString("CFBundleIdentifier"), "com.corvane.app");
  EXPECT_EQ(bundle.infoString("NoSuchKey"), std::nullopt);
  // The key exists, but infoString gives nullopt for a value that is not text.
  EXPECT_EQ(bundle.infoString("CFBundleURLTypes"), std::nullopt);  // not text
  EXPECT_EQ(bundle.urlSchemes(), std::vector<std::string>{"corvane6499000001"});
}

TEST_F(BundleTest, deliverableInfoFileOverridesSharedValues) {
  auto dir = testing::makeTempDir();
  fs::create_directories(dir / "info");
  std::ofstream(dir / "Info.json")
      << R"({"CFBundleDisplayName": "Corvane", "CFBundleShortVersionString": "1.0.0"})";
  std::ofstream(dir / "info" / "com.corvane.app.widget.json")
      << R"({"CFBundleDisplayName": "Corvane Widget"})";
  Bundle::setResourceDirectoryForTesting(dir);
  // The identifier picks the overlay file info/<identifier>.json. Keys it lacks fall through to
  // Info.json, and CFBundleIdentifier reports the identifier that was set.
  Bundle::setMainIdentifier("com.corvane.app.widget");
  EXPECT_EQ(bundle.bundleIdentifier(), "com.corvane.app.widget");
  EXPECT_EQ(bundle.infoString("CFBundleIdentifier"), "com.corvane.app.widget");
  EXPECT_EQ(bundle.infoString("CFBundleDisplayName"), "Corvane Widget");
  EXPECT_EQ(bundle.infoString("CFBundleShortVersionString"), "1.0.0");
  // Without tables every key reads as itself.
  EXPECT_EQ(bundle.localizedString("Mon", "zh-Hans"), "Mon");
  fs::remove_all(dir);
}

TEST_F(BundleTest, aBundleDirectoryOfItsOwnHoldsInfoAndTablesAndComesFirstForResources) {
  auto dir = testing::makeTempDir();
  const fs::path own = dir / "extensions" / "Widgets";
  fs::create_directories(dir / "localization");
  fs::create_directories(dir / "info");
  fs::create_directories(own / "localization");
  std::ofstream(dir / "Info.json") << R"({"CFBundleDisplayName": "App", "AppOnly": "x"})";
  std::ofstream(dir / "info" / "com.corvane.app.widgets.json") << R"({"Overlay": "x"})";
  std::ofstream(dir / "localization" / "en.json") << R"({"Sunny": "App sunny", "Mon": "Mon."})";
  std::ofstream(dir / "colors.txt") << "shared";
  std::ofstream(dir / "fontmap.txt") << "shared";
  std::ofstream(own / "Info.json") << R"({"CFBundleDisplayName": "Widgets"})";
  std::ofstream(own / "localization" / "en.json") << R"({"Sunny": "Widget sunny"})";
  std::ofstream(own / "colors.txt") << "own";
  Bundle::setResourceDirectoryForTesting(dir);
  Bundle::setMainIdentifier("com.corvane.app.widgets");
  // The bundle directory is relative to the resource directory; the expected path is
  // dir/extensions/Widgets.
  Bundle::setMainBundleDirectory("extensions/Widgets");

  EXPECT_EQ(bundle.resourceDirectory(), dir);
  EXPECT_EQ(bundle.bundleDirectory(), own);
  EXPECT_EQ(bundle.infoString("CFBundleDisplayName"), "Widgets");
  EXPECT_EQ(bundle.infoString("CFBundleIdentifier"), "com.corvane.app.widgets");
  // The bundle's own Info.json replaces the app's entirely. The app-only key is gone, and the
  // identifier's overlay file is not read either.
  EXPECT_EQ(bundle.infoString("AppOnly"), std::nullopt);
  EXPECT_EQ(bundle.infoString("Overlay"), std::nullopt);
  EXPECT_EQ(bundle.localizedString("Sunny", "en"), "Widget sunny");
  EXPECT_EQ(bundle.localizedString("Mon", "en"), "Mon");  // the app's table is not the bundle's
  EXPECT_EQ(bundle.pathForResource("colors", "txt"), own / "colors.txt");
  // Resources are looked up in the bundle's own directory first, then in the shared resource
  // directory.
  EXPECT_EQ(bundle.pathForResource("fontmap", "txt"), dir / "fontmap.txt");
  // From the own directory, "../../Info" would reach dir/Info.json, which exists, yet it is
  // refused.
  EXPECT_FALSE(bundle.pathForResource("../../Info", "json"));

  // An empty bundle directory falls back to the resource directory, and with it the app's info,
  // tables and resources.
  Bundle::setMainBundleDirectory({});
  EXPECT_EQ(bundle.bundleDirectory(), dir);
  EXPECT_EQ(bundle.infoString("CFBundleDisplayName"), "App");
  EXPECT_EQ(bundle.localizedString("Sunny", "en"), "App sunny");
  EXPECT_EQ(bundle.pathForResource("colors", "txt"), dir / "colors.txt");
  fs::remove_all(dir);
}

TEST_F(BundleTest, localizesWithTheNearestTableAndFallsBackToTheKey) {
  struct Case {
    const char* localization;
    const char* key;
    const char* expected;
  };
  // Script and region pick the table, as in zh-TW → Hant and zh-Hant-CN → Hant. Languages with no
  // table ("fr", "tur"), unknown keys and the empty key come back unchanged.
  const Case cases[] = {
      {"en", "Mon", "Mon"},
      {"zh-Hans", "Mon", "周一"},
      {"zh-Hant", "Mon", "週一"},
      {"zh-Hans-US", "Partly Cloudy", "局部多云"},
      {"zh-Hans-CN", "Pressure", "气压"},
      {"zh-TW", "Pressure", "氣壓"},
      {"zh-HK", "Search", "搜尋"},
      {"zh-Hant-CN", "Hurricane force", "颶風"},
      {"fr", "Mon", "Mon"},
      {"tur", "Sun", "Sun"},
      {"zh-Hans", "No Such Key", "No Such Key"},
      {"zh-Hant", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.localization << " " << c.key);
    EXPECT_EQ(bundle.localizedString(c.key, c.localization), c.expected);
    // After this, the call without a localization must use the one just set and give the same
    // answer.
    Bundle::setPreferredLocalizationForTesting(c.localization);
    EXPECT_EQ(bundle.preferredLocalizations().front(), c.localization);
    EXPECT_EQ(bundle.localizedString(c.key), c.expected);
  }
}

TEST_F(BundleTest, preferredLocalizationFromTheEnvironment) {
  struct Case {
    const char* corvane;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  // The cases show the order: CORVANE_LOCALIZATION, kept as given, then LANGUAGE, LC_ALL,
  // LC_MESSAGES and LANG. The first variable that is set wins, even "C.UTF-8", which maps to "en".
  // A locale with no table, such as de_DE, also gives "en".
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, "C.UTF-8", nullptr, "zh_CN.UTF-8", "en"},
      {nullptr, nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh-Hans"},
      {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "en_US.UTF-8", "zh-Hant"},
      {nullptr, nullptr, "zh_HK.UTF-8", nullptr, nullptr, "zh-Hant"},
      {nullptr, "zh_TW:en", "en_US.UTF-8", nullptr, nullptr, "zh-Hant"},
      {nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8", "en"},
      {nullptr, nullptr, nullptr, nullptr, "zh_SG", "zh-Hans"},
      {"zh-Hans-US", nullptr, nullptr, nullptr, "en_US.UTF-8", "zh-Hans-US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Declared inside the loop, so each case starts from the environment as it was before the
    // test.
    ScopedEnvironment env;
    env.set("CORVANE_LOCALIZATION", c.corvane);
    env.set("LANGUAGE", c.language);
    env.set("LC_ALL", c.lcAll);
    env.set("LC_MESSAGES", c.lcMessages);
    env.set("LANG", c.lang);
    auto preferred = bundle.preferredLocalizations();
    ASSERT_FALSE(preferred.empty());
    EXPECT_EQ(preferred.front(), c.expected);
    // "en" is always the last fallback in the list.
    EXPECT_EQ(preferred.back(), "en");
  }
}

TEST_F(BundleTest, findsResourcesInsideTheResourceDirectoryOnly) {
  // The check runs only when the variable is set; otherwise the resource directory is not
  // compared.
  if (const char* dir = std::getenv("CORVANE_RESOURCES_DIR")) {
    EXPECT_EQ(bundle.resourceDirectory(), fs::path(dir));
  }
  auto info = bundle.pathForResource("Info", "json");
  ASSERT_TRUE(info);
  EXPECT_TRUE(fs::is_regular_file(*info));
  // A name with a subfolder inside the resource directory is allowed, unlike ".." or an absolute
  // path.
  EXPECT_TRUE(bundle.pathForResource("localization/zh-Hant", "json"));
  EXPECT_FALSE(bundle.pathForResource("NoSuchResource", "png"));
  EXPECT_FALSE(bundle.pathForResource("../CMakeLists", "txt"));
  EXPECT_FALSE(bundle.pathForResource("/etc/passwd", ""));
  EXPECT_FALSE(bundle.pathForResource("", "json"));
}

// The shipped tables: the same keys in every language, every key the foundation uses,
// a real translation for each weather phrase, and one sorted key per line.
TEST_F(BundleTest, shippedTablesAreCompleteAndSorted) {
  const std::vector<std::string> required = {"Mon",
                                             "Tue",
                                             "Wed",
                                             "Thu",
                                             "Fri",
                                             "Sat",
                                             "Sun",
                                             "Search",
                                             "Calm",
                                             "Light air",
                                             "Light breeze",
                                             "Gentle breeze",
                                             "Moderate breeze",
                                             "Fresh breeze",
                                             "Strong breeze",
                                             "Near gale",
                                             "Fresh gale",
                                             "Severe gale",
                                             "Whole gale",
                                             "Violent storm",
                                             "Hurricane force",
                                             "Air Quality Index",
                                             "Particulate Matter",
                                             "Nitrogen Dioxide",
                                             "Sulfur Dioxide",
                                             "Trioxygen",
                                             "Carbon Monoxide",
                                             "12 Hours Forecast",
                                             "24 Hours Forecast",
                                             "UV Index",
                                             "Pressure",
                                             "Feedback",
                                             "Mail Configuration",
                                             "Please Config the Mail in Settings",
                                             "Corvane"};
  const std::vector<std::string> phrases(testing::kWeatherPhrases.begin(),
                                         testing::kWeatherPhrases.end());

  std::map<std::string, nlohmann::json> tables;
  for (const char* name : {"en", "zh-Hans", "zh-Hant"}) {
    SCOPED_TRACE(name);
    auto path = bundle.pathForResource(std::string("localization/") + name, "json");
    ASSERT_TRUE(path);
    std::ifstream in(*path);
    std::vector<std::string> keysInFileOrder;
    std::string line;
    std::string text;
    // Every line except the braces must hold exactly one key. The trailing comma is dropped so the
    // line parses as a one-member object, which gives the file order.
    while (std::getline(in, line)) {
      text += line + "\n";
      if (line == "{" || line == "}") continue;
      auto parsedLine = nlohmann::json::parse(
          "{" + (line.back() == ',' ? line.substr(0, line.size() - 1) : line) + "}");
      ASSERT_EQ(parsedLine.size(), 1u) << line;
      keysInFileOrder.push_back(parsedLine.begin().key());
    }
    // std::is_sorted compares the keys as std::string, that is, byte by byte.
    EXPECT_TRUE(std::is_sorted(keysInFileOrder.begin(), keysInFileOrder.end()));
    // The whole file is parsed as well, so a table that fails as a whole also fails here.
    tables[name] = nlohmann::json::parse(text);
  }
  for (const auto& [name, table] : tables) {
    SCOPED_TRACE(name);
    // The equal size here, together with the check below that every key is in "en", means every
    // table has exactly en's keys.
    EXPECT_EQ(table.size(), tables["en"].size());
    for (const auto& key : required) EXPECT_TRUE(table.contains(key)) << key;
    for (const auto& key : phrases) {
      ASSERT_TRUE(table.contains(key)) << key;
      if (name != "en") {
        // A translation equal to its key counts as untranslated outside "en".
        EXPECT_NE(table[key], key) << key;
      }
    }
    for (auto& [key, value] : table.items()) {
      EXPECT_TRUE(tables["en"].contains(key)) << key;
      // Every value must be a non-empty string.
      EXPECT_TRUE(value.is_string() && !value.get<std::string>().empty()) << key;
    }
  }
}

TEST_F(BundleTest, tableNamesForIdentifiers) {
  struct Case {
    const char* id;
    const char* table;
  };
  // An underscore works like a hyphen ("zh_HK"). Without a separator ("zhcn"), or with no
  // identifier at all, the result is "en".
  const Case cases[] = {
      {"en", "en"},
      {"en-US", "en"},
      {"zh", "zh-Hans"},
      {"zh-Hans", "zh-Hans"},
      {"zh-Hans-HK", "zh-Hans"},
      {"zh-CN", "zh-Hans"},
      {"zh-Hant", "zh-Hant"},
      {"zh-Hant-CN", "zh-Hant"},
      {"zh-TW", "zh-Hant"},
      {"zh-MO", "zh-Hant"},
      {"zh_HK", "zh-Hant"},
      {"zhcn", "en"},
      {"", "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Bundle::tableNameFor(c.id), c.table);
  }
  // The codeset and the "@" modifier do not change the result; "POSIX" maps to "en".
  EXPECT_EQ(Bundle::localizationFromPosixLocale("zh_TW.UTF-8@stroke"), "zh-Hant");
  EXPECT_EQ(Bundle::localizationFromPosixLocale("POSIX"), "en");
}

}  // namespace
}  // namespace corvane::foundation

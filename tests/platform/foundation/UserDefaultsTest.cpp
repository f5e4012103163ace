#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::foundation {
namespace {

namespace fs = std::filesystem;
using Value = UserDefaults::Value;

class UserDefaultsTest : public ::testing::Test {
 protected:
  fs::path fileIn(const char* name) { return env.deviceDir() / name / "defaults.json"; }

  testing::TestEnvironment env;
};

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(UserDefaultsTest, typedReadsAcceptOnlyTheirOwnType) {
  UserDefaults defaults(fileIn("typed"));
  defaults.set("text", "street_hide");
  defaults.set("int", 42);
  defaults.set("whole", 3.0);
  defaults.set("fraction", 2.5);
  defaults.set("flag", true);
  defaults.set("list", Value::array({1, "a"}));
  defaults.set("huge", 1e300);
  defaults.set("null", nullptr);
  struct Case {
    const char* key;
    std::optional<std::string> text;
    std::optional<bool> flag;
    std::optional<std::int64_t> integer;
    std::optional<double> number;
  };
  const Case cases[] = {
      {"text", "street_hide", {}, {}, {}}, {"int", {}, {}, 42, 42.0},  {"whole", {}, {}, 3, 3.0},
      {"fraction", {}, {}, {}, 2.5},       {"flag", {}, true, {}, {}}, {"list", {}, {}, {}, {}},
      {"huge", {}, {}, {}, 1e300},         {"null", {}, {}, {}, {}},   {"missing", {}, {}, {}, {}},
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.key << (pass ? " after synchronize" : ""));
      EXPECT_EQ(defaults.string(c.key), c.text);
      EXPECT_EQ(defaults.boolean(c.key), c.flag);
      EXPECT_EQ(defaults.integer(c.key), c.integer);
      EXPECT_EQ(defaults.number(c.key), c.number);
      EXPECT_EQ(defaults.object(c.key).has_value(), std::string(c.key) != "missing");
    }
    ASSERT_TRUE(defaults.synchronize());
  }
  EXPECT_EQ(defaults.object("list"), Value::array({1, "a"}));
}

TEST_F(UserDefaultsTest, secondInstanceSeesEverySynchronisedWrite) {
  auto file = fileIn("shared");
  UserDefaults writer(file);
  UserDefaults reader(file);
  writer.set("location", "Tokyo");
  EXPECT_EQ(reader.string("location"), std::nullopt);  // not saved yet
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.string("location"), "Tokyo");

  // Same size, same second: the change must still be seen every time.
  for (int i = 0; i < 20; ++i) {
    std::string value = i % 2 ? "aaaa" : "bbbb";
    writer.set("location", value);
    ASSERT_TRUE(writer.synchronize());
    ASSERT_EQ(reader.string("location"), value) << i;
  }

  writer.remove("location");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.object("location"), std::nullopt);
}

TEST_F(UserDefaultsTest, unsavedLocalWritesWinAndOtherKeysSurviveTheMerge) {
  auto file = fileIn("merge");
  UserDefaults first(file);
  UserDefaults second(file);
  first.set("temperature", "temperature_c");
  first.set("street", "street_show");
  ASSERT_TRUE(first.synchronize());

  second.set("temperature", "temperature_f");  // unsaved
  second.remove("street");                     // unsaved
  first.set("appVersion", "1.0.0");
  ASSERT_TRUE(first.synchronize());
  EXPECT_EQ(second.string("temperature"), "temperature_f");
  EXPECT_EQ(second.object("street"), std::nullopt);
  EXPECT_EQ(second.string("appVersion"), "1.0.0");

  ASSERT_TRUE(second.synchronize());
  UserDefaults third(file);
  EXPECT_EQ(third.dictionaryRepresentation(),
            Value::object({{"temperature", "temperature_f"}, {"appVersion", "1.0.0"}}));
}

TEST_F(UserDefaultsTest, anotherProcessSeesSynchronisedWrites) {
  auto suite = UserDefaults::suite("group.com.corvane.test");
  ASSERT_TRUE(suite);
  suite->set("temperatureNumber", "23");
  ASSERT_TRUE(suite->synchronize());
  const auto file = suite->filePath();

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reads the parent's value, then writes its own.
    UserDefaults other(file);
    int code = other.string("temperatureNumber") == std::optional<std::string>("23") ? 0 : 1;
    other.set("location", "Paris");
    if (!other.synchronize()) code = 2;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(suite->string("location"), "Paris");
  EXPECT_EQ(suite->string("temperatureNumber"), "23");
}

TEST_F(UserDefaultsTest, synchronizeReplacesTheFileAtomicallyOwnerOnly) {
  auto standard = UserDefaults::standard();
  const auto container = DeviceDirectory::containerDir(Bundle::main().bundleIdentifier());
  EXPECT_EQ(standard->filePath(), container / "defaults.json");
  EXPECT_EQ(UserDefaults::standard(), standard);

  standard->set("appVersion", "1.0.0");
  ASSERT_TRUE(standard->synchronize());
  struct stat before {};
  ASSERT_EQ(::stat(standard->filePath().c_str(), &before), 0);
  standard->set("appVersion", "1.0.1");
  ASSERT_TRUE(standard->synchronize());
  struct stat after {};
  ASSERT_EQ(::stat(standard->filePath().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // replaced, never rewritten in place

  EXPECT_EQ(modeOf(standard->filePath()), 0600u);
  EXPECT_EQ(modeOf(container), 0700u);
  EXPECT_EQ(modeOf(container.parent_path()), 0700u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(container))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});
  EXPECT_EQ(*DeviceDirectory::readFile(standard->filePath()),
            "{\n  \"appVersion\": \"1.0.1\"\n}\n");
  EXPECT_EQ(standard->synchronizeCount(), 2u);
}

TEST_F(UserDefaultsTest, fileHoldsMembersInNameOrderAndNothingItCannotRead) {
  // Other processes and earlier versions read these files: the bytes stay as they were.
  UserDefaults defaults(fileIn("format"));
  defaults.set("street", "street_show");
  defaults.set("nested", Value::object({{"z", 1}, {"list", Value::array({2.5, true})}}));
  defaults.set("broken", std::string("caf\xe9"));
  defaults.set("nan", std::numeric_limits<double>::quiet_NaN());
  defaults.set("count", 3);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(*DeviceDirectory::readFile(defaults.filePath()),
            "{\n"
            "  \"broken\": \"caf\xef\xbf\xbd\",\n"
            "  \"count\": 3,\n"
            "  \"nan\": null,\n"
            "  \"nested\": {\n"
            "    \"list\": [\n"
            "      2.5,\n"
            "      true\n"
            "    ],\n"
            "    \"z\": 1\n"
            "  },\n"
            "  \"street\": \"street_show\"\n"
            "}\n");
  EXPECT_EQ(defaults.object("nan"), Value());
  EXPECT_EQ(defaults.number("nan"), std::nullopt);
}

TEST_F(UserDefaultsTest, suiteOpensOnlyWhereItCan) {
  auto suite = UserDefaults::suite("group.com.corvane.app");
  ASSERT_TRUE(suite);
  EXPECT_EQ(suite->filePath(),
            DeviceDirectory::appGroupDir("group.com.corvane.app") / "defaults.json");
  EXPECT_EQ(UserDefaults::suite("group.com.corvane.app"), suite);
  EXPECT_EQ(modeOf(DeviceDirectory::appGroupDir("group.com.corvane.app")), 0700u);

  for (const char* bad : {"", ".", "..", "a/b", "../Containers"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(UserDefaults::suite(bad), nullptr);
  }
  UserDefaults::setSuitesUnavailableForTesting(true);
  EXPECT_EQ(UserDefaults::suite("group.com.corvane.app"), nullptr);
  UserDefaults::setSuitesUnavailableForTesting(false);

  // A file where the group directory should be.
  std::ofstream(env.deviceDir() / "AppGroup" / "blocked") << "x";
  EXPECT_EQ(UserDefaults::suite("blocked"), nullptr);
}

TEST_F(UserDefaultsTest, failedSaveKeepsWritesPending) {
  auto file = fileIn("failing");
  fs::create_directories(file);  // a directory where the file should be: rename fails
  UserDefaults defaults(file);
  defaults.set("key", "value");
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(defaults.string("key"), "value");
  fs::remove(file);
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).string("key"), "value");
}

TEST_F(UserDefaultsTest, damagedFileReadsEmptyAndIsReplaced) {
  auto file = fileIn("damaged");
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, "{\"half\": "));
  UserDefaults defaults(file);
  EXPECT_EQ(defaults.dictionaryRepresentation(), Value::object());
  defaults.set("key", 1);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).integer("key"), 1);
}

TEST_F(UserDefaultsTest, writesWithoutSynchronizeAreSavedOnTheNextLoopTurn) {
  auto standard = UserDefaults::standard();
  standard->set("appVersion", "1.0.0");
  UserDefaults reader(standard->filePath());
  EXPECT_EQ(reader.string("appVersion"), std::nullopt);
  env.runUntilIdle();
  EXPECT_EQ(reader.string("appVersion"), "1.0.0");
  EXPECT_EQ(standard->synchronizeCount(), 0u);
}

TEST_F(UserDefaultsTest, unsavedWritesSurviveWhenNobodyHoldsTheDefaults) {
  // The folder of a fresh device's defaults does not exist before the first save; asking
  // for another store in between must not drop the pending write.
  UserDefaults::standard()->set("appVersion", "1.0.0");
  ASSERT_NE(UserDefaults::suite("group.test"), nullptr);
  EXPECT_EQ(UserDefaults::standard()->string("appVersion"), "1.0.0");
  env.runUntilIdle();
  UserDefaults reader(UserDefaults::standard()->filePath());
  EXPECT_EQ(reader.string("appVersion"), "1.0.0");
}

TEST_F(UserDefaultsTest, concurrentWritersAndReaders) {
  auto file = fileIn("threads");
  UserDefaults defaults(file);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 200; ++i) {
        std::string key = "k" + std::to_string(t);
        defaults.set(key, i);
        (void)defaults.integer(key);
        if (i % 50 == 0) defaults.synchronize();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(defaults.synchronize());
  UserDefaults reader(file);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(reader.integer("k" + std::to_string(t)), 199);
  EXPECT_EQ(defaults.synchronizeCount(), 17u);
}

}  // namespace
}  // namespace corvane::foundation

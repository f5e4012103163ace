#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DefaultsFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FileFlusher.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/Graphemes.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/LockedFolder.h"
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

// Runs `body` in a child process, which exits with its result.
template <class Body>
pid_t spawn(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// Saves, trying again while the other writer holds the folder: no save waits for another
// process, it finds the folder held and keeps its writes.
bool synchronizeSoon(UserDefaults& defaults) {
  for (int attempt = 0; attempt < 100'000; ++attempt) {
    if (defaults.synchronize()) return true;
    ::sched_yield();
  }
  return false;
}

// The exit code of a child that has ended, -1 for one that did not exit normally, nullopt
// while it runs.
std::optional<int> exitCodeIfEnded(pid_t child) {
  int status = 0;
  const pid_t ended = ::waitpid(child, &status, WNOHANG);
  if (ended == 0) return std::nullopt;
  return ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The object the file holds now, read as another process would: whole bytes or nothing.
std::optional<Value> readWholeFile(const fs::path& file) {
  auto bytes = DeviceDirectory::readFile(file);
  if (!bytes.ok()) return std::nullopt;
  auto object = DefaultsFile::read(*bytes);
  EXPECT_TRUE(object.ok()) << "a reader saw a partial or damaged file";
  if (!object.ok()) return std::nullopt;
  return *object;
}

TEST_F(UserDefaultsTest, twoWriterProcessesLoseNoKeyAndReadersSeeOnlyWholeFiles) {
  // Each round a writer checks that every value it wrote last round is still there, then
  // writes all of its keys again in one save: a save of the other writer merged over a stale
  // copy would have put an older value back. A large member (in a file of its own) changes
  // every few rounds and is checked the same way.
  constexpr int kRounds = 1'000;
  constexpr int kKeys = 8;
  constexpr int kKeptEvery = 100;  // written once: once seen, it must stay
  constexpr int kLargeEvery = 10;
  const auto file = fileIn("writers");
  auto large = [](int round) {
    return std::to_string(round) + std::string(UserDefaults::kSeparateBytes, 'l');
  };
  auto writer = [&file, &large](const std::string& name) {
    return [&file, &large, name] {
      UserDefaults defaults(file);
      int lost = 0;
      for (int i = 0; i < kRounds; ++i) {
        for (int k = 0; k < kKeys; ++k) {
          const std::string key = name + ".last" + std::to_string(k);
          if (i > 0 && defaults.integer(key) != i - 1) ++lost;
          defaults.set(key, i);
        }
        if (i % kLargeEvery == 0) {
          if (i > 0 && defaults.string(name + ".large") != large(i - kLargeEvery)) ++lost;
          defaults.set(name + ".large", large(i));
        }
        if (i % kKeptEvery == 0) defaults.set(name + ".kept" + std::to_string(i), i);
        if (!synchronizeSoon(defaults)) return 2;
      }
      return lost == 0 ? 0 : 1;
    };
  };
  const pid_t a = spawn(writer("a"));
  const pid_t b = spawn(writer("b"));
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);

  // This process reads while they write: every file whole, no value going back, and no key
  // once seen gone.
  std::map<std::string, std::int64_t> seen;
  int reads = 0;
  std::optional<int> exitA, exitB;
  while (!exitA || !exitB) {
    ::sched_yield();  // leave the writers the processor most of the time
    if (auto object = readWholeFile(file)) {
      ++reads;
      for (const auto& [key, value] : seen) {
        EXPECT_GE((*object)[key].asInt64(-1), value) << key << " went back or vanished";
      }
      for (const auto& key : object->keys()) seen[key] = (*object)[key].asInt64(-1);
    }
    if (!exitA) exitA = exitCodeIfEnded(a);
    if (!exitB) exitB = exitCodeIfEnded(b);
  }
  EXPECT_EQ(exitA, 0) << "1: a writer found its value overwritten by an older one";
  EXPECT_EQ(exitB, 0) << "1: a writer found its value overwritten by an older one";
  EXPECT_GT(reads, 0);

  const Value all = UserDefaults(file).dictionaryRepresentation();
  for (const std::string name : {"a", "b"}) {
    for (int i = 0; i < kRounds; i += kKeptEvery)
      EXPECT_EQ(all[name + ".kept" + std::to_string(i)].asInt64(-1), i) << name << i;
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(all[name + ".last" + std::to_string(k)].asInt64(-1), kRounds - 1) << name << k;
    EXPECT_EQ(all[name + ".large"].asText(), large((kRounds - 1) / kLargeEvery * kLargeEvery));
  }
}

TEST_F(UserDefaultsTest, killedWriterLeavesTheOldOrTheNewFile) {
  const auto file = fileIn("killed");
  const pid_t writer = spawn([&file] {
    UserDefaults defaults(file);
    for (int i = 0;; ++i) {
      // Each save's filler has its own length, so a mixed file would show.
      defaults.set("counter", i);
      defaults.set("filler", std::string(static_cast<std::size_t>(i % 4096), 'x'));
      defaults.synchronize();
    }
    return 0;
  });
  ASSERT_GT(writer, 0);
  std::int64_t seen = -1;
  while (seen < 300) {
    if (auto object = readWholeFile(file)) seen = (*object)["counter"].asInt64(-1);
  }
  ::kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));

  const auto object = readWholeFile(file);
  ASSERT_TRUE(object);
  const std::int64_t counter = (*object)["counter"].asInt64(-1);
  EXPECT_GE(counter, seen);
  EXPECT_EQ((*object)["filler"].asText(),
            std::string(static_cast<std::size_t>(counter % 4096), 'x'));
  // A later writer takes over where the killed one stopped.
  UserDefaults next(file);
  EXPECT_EQ(next.integer("counter"), counter);
  next.set("after", true);
  EXPECT_TRUE(next.synchronize());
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
  // Other processes read these files: one member a line in name order, and a nested value on
  // its member's line, so that depth cannot make the file outgrow its content.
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
            "  \"nested\": {\"list\":[2.5,true],\"z\":1},\n"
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
  // A file where its folder should be: the folder cannot be made. (A folder where the file
  // should be is moved aside as any other file that is not one.)
  std::ofstream(file.parent_path()) << "x";
  UserDefaults defaults(file);
  defaults.set("key", "value");
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(defaults.string("key"), "value");
  fs::remove(file.parent_path());
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).string("key"), "value");
}

std::string nestedDocument(int levels) {
  return "{\"k\":" + std::string(static_cast<std::size_t>(levels - 1), '[') + "1" +
         std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
}

TEST_F(UserDefaultsTest, unreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"half", "{\"half\": ", "not JSON"},
      {"array", "[1, 2]", "not a JSON object"},
      {"empty", "", "not JSON"},
      {"deep", nestedDocument(60'000), "nested too deeply"},
      {"justTooDeep", nestedDocument(DefaultsFile::kMaxDepth + 1), "nested too deeply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fileIn(c.name);
    ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, c.bytes));
    ConsoleCapture console;
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.dictionaryRepresentation(), Value::object());
    const auto aside = fs::path(file.string() + ".corrupt-1700000000");
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"UserDefaults: defaults.json could not be read (" +
                                       std::string(c.reason) +
                                       "); moved aside as defaults.json.corrupt-1700000000, "
                                       "starting empty"});
    EXPECT_EQ(*DeviceDirectory::readFile(aside), c.bytes);
    EXPECT_FALSE(fs::exists(file));
    // The next save writes a good file; the one aside stays.
    defaults.set("key", 1);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(file).integer("key"), 1);
    EXPECT_TRUE(fs::exists(aside));
  }
}

TEST_F(UserDefaultsTest, deepestReadableFileRoundTrips) {
  const auto file = fileIn("deepest");
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, nestedDocument(DefaultsFile::kMaxDepth)));
  UserDefaults defaults(file);
  ASSERT_TRUE(defaults.object("k"));
  defaults.set("other", true);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).object("k"), defaults.object("k"));
  // A value one level deeper than a file may hold is refused rather than written.
  ConsoleCapture console;
  defaults.set("tooDeep", json::parse(nestedDocument(DefaultsFile::kMaxDepth)));
  EXPECT_EQ(defaults.object("tooDeep"), std::nullopt);
  EXPECT_EQ(console.lines().size(), 1u);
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

// The member files beside a defaults file, by name.
std::vector<std::string> memberFiles(const fs::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename();
    if (name.rfind("defaults.json.member-", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST_F(UserDefaultsTest, largeMembersLiveInFilesOfTheirOwnThatSmallSavesLeaveAlone) {
  const auto file = fileIn("large");
  UserDefaults writer(file);
  UserDefaults reader(file);
  const std::string cities(UserDefaults::kSeparateBytes, 'c');
  writer.set("Key_LocationData", cities);
  writer.set("temperatureNumber", "23");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.string("Key_LocationData"), cities);
  ASSERT_EQ(memberFiles(file).size(), 1u);
  const std::string member = memberFiles(file)[0];
  EXPECT_EQ(*DeviceDirectory::readFile(file.parent_path() / member), "\"" + cities + "\"");
  EXPECT_EQ(modeOf(file.parent_path() / member), 0600u);
  EXPECT_LT(fs::file_size(file), 200u);

  // Saves of other keys rewrite only the small file; the member file stays as it was.
  struct stat before {};
  ASSERT_EQ(::stat((file.parent_path() / member).c_str(), &before), 0);
  for (int i = 0; i < 5; ++i) {
    writer.set("temperatureNumber", std::to_string(i));
    writer.set("Key_LocationData", cities);  // the same value again changes nothing
    ASSERT_TRUE(writer.synchronize());
    EXPECT_EQ(reader.string("temperatureNumber"), std::to_string(i));
  }
  struct stat after {};
  ASSERT_EQ(::stat((file.parent_path() / member).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // A new value is a new file, and the old one goes; shrunk, the member is back in the file;
  // removed, nothing of it is left.
  const std::string more = cities + "d";
  writer.set("Key_LocationData", more);
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.string("Key_LocationData"), more);
  ASSERT_EQ(memberFiles(file).size(), 1u);
  EXPECT_NE(memberFiles(file)[0], member);
  writer.set("Key_LocationData", "[]");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.string("Key_LocationData"), "[]");
  EXPECT_TRUE(memberFiles(file).empty());
  writer.set("Key_LocationData", cities);
  ASSERT_TRUE(writer.synchronize());
  writer.remove("Key_LocationData");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.object("Key_LocationData"), std::nullopt);
  EXPECT_TRUE(memberFiles(file).empty());
  EXPECT_EQ(UserDefaults(file).dictionaryRepresentation(),
            Value::object({{"temperatureNumber", "4"}}));
}

TEST_F(UserDefaultsTest, aMemberWrittenIntoTheFileWinsAndAMissingMemberFileLosesOnlyItsKey) {
  const auto file = fileIn("edited");
  UserDefaults writer(file);
  writer.set("big", Value::array({std::string(UserDefaults::kSeparateBytes, 'x')}));
  writer.set("other", std::string(UserDefaults::kSeparateBytes, 'o'));
  writer.set("small", true);
  ASSERT_TRUE(writer.synchronize());
  ASSERT_EQ(memberFiles(file).size(), 2u);

  // A script rewrites the file with "big" in it, keeping the rest.
  auto object = DefaultsFile::read(*DeviceDirectory::readFile(file)).value();
  object.set("big", "edited");
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, DefaultsFile::render(object)));
  EXPECT_EQ(UserDefaults(file).string("big"), "edited");

  // A member file lost (a crash, a hand): that key reads as absent, with a line; the rest stays.
  const std::string otherFile = DefaultsFile::read(*DeviceDirectory::readFile(file))
                                    .value()[UserDefaults::kSeparateMembersKey]["other"]
                                    .asText();
  ASSERT_TRUE(fs::remove(file.parent_path() / otherFile));
  ConsoleCapture console;
  UserDefaults reader(file);
  EXPECT_EQ(reader.object("other"), std::nullopt);
  EXPECT_EQ(reader.boolean("small"), true);
  EXPECT_EQ(reader.string("big"), "edited");
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_NE(console.lines()[0].find("other"), std::string::npos);

  // The reserved name is no key.
  reader.set(UserDefaults::kSeparateMembersKey, 1);
  EXPECT_EQ(reader.object(UserDefaults::kSeparateMembersKey), std::nullopt);
}

TEST_F(UserDefaultsTest, openingRemovesWhatKilledWritersLeftAMinuteAgo) {
  const auto file = fileIn("stale");
  {
    UserDefaults writer(file);
    writer.set("big", std::string(UserDefaults::kSeparateBytes, 'b'));
    ASSERT_TRUE(writer.synchronize());
  }
  const fs::path folder = file.parent_path();
  const std::string named = memberFiles(file).at(0);
  const std::vector<std::string> left = {"defaults.json.tmp.4242.7",
                                         "defaults.json.member-00000000000000aa",
                                         "defaults.json.member-00000000000000bb.tmp.4242.8"};
  const std::vector<std::string> kept = {"defaults.json.tmp.4242.9",  // a writer at work now
                                         "defaults.json.tmp.notours", "notes.tmp.1.2"};
  auto age = [&folder](const std::string& name) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
  };
  for (const auto& name : left) std::ofstream(folder / name) << "x";
  for (const auto& name : kept) std::ofstream(folder / name) << "x";
  for (const auto& name : left) age(name);
  age(kept[1]);
  age(kept[2]);
  age(named);  // old, but named by the file: it stays

  UserDefaults opened(file);
  EXPECT_EQ(opened.string("big"), std::string(UserDefaults::kSeparateBytes, 'b'));
  for (const auto& name : left) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_TRUE(fs::exists(folder / named));
}

// Texts given in pieces, and the pieces' views as setPieces takes them.
std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const auto& piece : pieces) text += piece;
  return text;
}

std::vector<std::string_view> viewsOf(const std::vector<std::string>& pieces) {
  return {pieces.begin(), pieces.end()};
}

// The member files the defaults file names, chunks included.
std::set<std::string> namedFiles(const fs::path& file) {
  std::set<std::string> names;
  const Value index = DefaultsFile::read(*DeviceDirectory::readFile(file))
                          .value()[UserDefaults::kSeparateMembersKey];
  for (const auto& key : index.keys()) {
    if (index[key].isString()) names.insert(index[key].asText());
    for (const auto& name : index[key].asArray()) names.insert(name.asText());
  }
  return names;
}

TEST_F(UserDefaultsTest, piecedTextsReadWholeAfterEveryChangeWhichWritesOnlyNewChunks) {
  const auto file = fileIn("pieces");
  UserDefaults writer(file);
  UserDefaults reader(file);  // keeps the chunks it read, as another process would
  using Rows = std::vector<std::pair<int, int>>;  // id, version
  auto piecesOf = [](const Rows& rows) {
    std::vector<std::string> pieces{"["};
    for (const auto& [id, version] : rows) {
      pieces.push_back((pieces.size() > 1 ? ",\n" : "\n") + std::string(80, ' ') +
                       "{\"id\":" + std::to_string(id) + ",\"v\":" + std::to_string(version) + "}");
    }
    pieces.emplace_back("\n]");
    return pieces;
  };
  Rows rows;
  for (int id = 0; id < 2000; ++id) rows.emplace_back(id, 0);
  constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
  struct Step {
    const char* name;
    std::function<void(Rows&)> change;
    std::size_t newChunks;  // at most
  };
  const Step steps[] = {
      {"first save", [](Rows&) {}, kAny},
      {"the same again", [](Rows&) {}, 0},
      {"one appended", [](Rows& r) { r.emplace_back(5000, 0); }, 1},
      {"one changed", [](Rows& r) { r[1000].second = 1; }, 1},
      {"one removed", [](Rows& r) { r.erase(r.begin() + 700); }, 2},
      {"one inserted",
       [](Rows& r) {
         r.insert(r.begin() + 300, {6000, 0});
       },
       2},
      {"two swapped", [](Rows& r) { std::swap(r[10], r[1500]); }, 4},
      {"the first removed", [](Rows& r) { r.erase(r.begin()); }, 2},
      {"all but two removed", [](Rows& r) { r.resize(2); }, 0},  // short: in the defaults file
      {"all back", [&rows](Rows& r) { r = rows; }, kAny},
  };
  std::set<std::string> before;
  Rows current = rows;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(current);
    const auto pieces = piecesOf(current);
    writer.setPieces("list", viewsOf(pieces));
    EXPECT_EQ(writer.string("list"), joined(pieces));  // before the save, too
    ASSERT_TRUE(writer.synchronize());
    EXPECT_EQ(writer.string("list"), joined(pieces));
    EXPECT_EQ(writer.dictionaryRepresentation()["list"].asText(), joined(pieces));
    EXPECT_EQ(reader.string("list"), joined(pieces));
    EXPECT_EQ(UserDefaults(file).string("list"), joined(pieces));
    // Only the chunks the file names are left, and a change wrote few of them.
    const auto named = namedFiles(file);
    const auto files = memberFiles(file);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), named);
    std::size_t fresh = 0;
    for (const auto& name : named) fresh += before.count(name) == 0 ? 1 : 0;
    EXPECT_LE(fresh, step.newChunks);
    before = named;
  }
  EXPECT_GT(before.size(), 10u);  // the list is in many chunks, not one

  // Set as one text, the key leaves its chunks for one member file, and back.
  writer.set("list", joined(piecesOf(rows)) + " ");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.string("list"), joined(piecesOf(rows)) + " ");
  EXPECT_EQ(memberFiles(file).size(), 1u);
  writer.remove("list");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(reader.object("list"), std::nullopt);
  EXPECT_TRUE(memberFiles(file).empty());
}

// A save makes durable what it wrote and nothing else: the new chunks, then the defaults file
// that names them, then their folder once (which holds the renames); chunks it reused and
// files of other stores are not flushed again.
TEST_F(UserDefaultsTest, aSaveFlushesItsOwnNewFilesThenTheirFolder) {
  FileFlusher::shared().runWaiting();  // what earlier tests left
  std::mutex mutex;
  std::vector<std::pair<fs::path, FileFlusher::Sync>> synced;
  FileFlusher::setSyncObserverForTesting([&](const fs::path& path, FileFlusher::Sync sync) {
    std::lock_guard lock(mutex);
    synced.emplace_back(path, sync);
  });
  auto takeSynced = [&] {
    FileFlusher::shared().runWaiting();
    std::lock_guard lock(mutex);
    return std::exchange(synced, {});
  };
  using Sync = FileFlusher::Sync;

  auto other = UserDefaults::standard();
  other->set("appVersion", "1.0.0");
  env.runUntilIdle();
  takeSynced();

  auto suite = UserDefaults::suite("group.test");
  ASSERT_NE(suite, nullptr);
  const fs::path file = suite->filePath();
  std::vector<std::string> rows;
  for (int i = 0; i < 2000; ++i) rows.push_back("{\"row\": " + std::to_string(i) + "}\n");
  std::set<std::string> before;
  for (const char* step : {"first save", "one row changed"}) {
    SCOPED_TRACE(step);
    suite->setPieces("Key_LocationData", viewsOf(rows));
    suite->set("location", std::string(step));
    env.runUntilIdle();
    const auto calls = takeSynced();
    const auto named = namedFiles(file);
    std::vector<std::pair<fs::path, Sync>> expected;
    for (const auto& name : named) {
      if (!before.contains(name)) expected.emplace_back(file.parent_path() / name, Sync::fileData);
    }
    expected.emplace_back(file, Sync::fileData);
    expected.emplace_back(file.parent_path(), Sync::folder);
    ASSERT_EQ(calls.size(), expected.size());
    // The chunks in any order, before the file that names them.
    EXPECT_TRUE(std::is_permutation(calls.begin(), calls.end() - 2, expected.begin()));
    EXPECT_TRUE(std::equal(calls.end() - 2, calls.end(), expected.end() - 2));
    before = named;
    rows[1000] = "{\"row\": \"changed\"}\n";
  }
  EXPECT_GT(before.size(), 2u);
}

// A text that only grows, each save a strict prefix of the next: the old last chunk ended with
// the text, not at a piece the chunks end after, so keeping it would leave one small chunk per
// append. The chunks must stay as few as if the list had been saved whole.
TEST_F(UserDefaultsTest, aPiecedTextGrownRowByRowKeepsFewChunks) {
  const auto file = fileIn("grown");
  UserDefaults writer(file);
  std::vector<std::string> pieces;
  auto row = [](int i) { return "row " + std::to_string(i) + std::string(90, '.') + "\n"; };
  for (int i = 0; i < 2000; ++i) pieces.push_back(row(i));
  writer.setPieces("log", viewsOf(pieces));
  ASSERT_TRUE(writer.synchronize());
  std::set<std::string> before = namedFiles(file);
  for (int i = 2000; i < 2200; ++i) {
    pieces.push_back(row(i));
    writer.setPieces("log", viewsOf(pieces));
    ASSERT_TRUE(writer.synchronize());
    const auto named = namedFiles(file);
    std::size_t fresh = 0;
    for (const auto& name : named) fresh += before.count(name) == 0 ? 1 : 0;
    ASSERT_LE(fresh, 1u) << "append " << i;
    before = named;
  }
  EXPECT_EQ(UserDefaults(file).string("log"), joined(pieces));
  UserDefaults whole(fileIn("whole"));
  whole.setPieces("log", viewsOf(pieces));
  ASSERT_TRUE(whole.synchronize());
  EXPECT_EQ(before.size(), namedFiles(fileIn("whole")).size());
}

// Chunk files hold text: a stray byte is stored as U+FFFD, whole characters as they are.
TEST_F(UserDefaultsTest, piecedBytesThatAreNotUtf8AreKeptAsReplacementCharacters) {
  const auto file = fileIn("notUtf8");
  std::vector<std::string> pieces;
  for (int i = 0; i < 400; ++i) pieces.push_back("row " + std::to_string(i) + std::string(60, '.'));
  pieces[100] = "\xff\xfe stray";
  pieces[300] = "\xe6\x9d\xb1\xe4\xba\xac whole";
  UserDefaults writer(file);
  writer.setPieces("list", viewsOf(pieces));
  ASSERT_TRUE(writer.synchronize());
  const std::string expected = replacingInvalidUtf8(joined(pieces));
  EXPECT_NE(expected.find("\xe6\x9d\xb1\xe4\xba\xac whole"), std::string::npos);
  EXPECT_EQ(UserDefaults(file).string("list"), expected);
  std::string onDisk;
  for (const auto& name : memberFiles(file)) {
    const auto bytes = DeviceDirectory::readFile(file.parent_path() / name);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, replacingInvalidUtf8(*bytes)) << name;
    onDisk += *bytes;
  }
  EXPECT_EQ(onDisk.size(), expected.size());
}

TEST_F(UserDefaultsTest, aKilledPiecesWriterLeavesAWholeListThatAnotherProcessReads) {
  const auto file = fileIn("killedPieces");
  // Round i: a piece naming the round, then rows of which every tenth carries it; the number of
  // rows changes too. A list joined from chunks of two rounds would not be any round's.
  auto piecesOf = [](int round) {
    std::vector<std::string> pieces{"round " + std::to_string(round) + "\n"};
    const int rows = 300 + round % 40;
    for (int r = 0; r < rows; ++r) {
      pieces.push_back("row " + std::to_string(r) + " of " +
                       std::to_string(r % 10 == round % 10 ? round : 0) + std::string(100, '.') +
                       "\n");
    }
    return pieces;
  };
  auto roundOf = [](const std::string& text) { return std::atoi(text.c_str() + 6); };
  const pid_t writer = spawn([&file, &piecesOf] {
    UserDefaults defaults(file);
    for (int i = 0;; ++i) {
      const auto pieces = piecesOf(i);
      defaults.setPieces("list", viewsOf(pieces));
      defaults.synchronize();
    }
    return 0;
  });
  ASSERT_GT(writer, 0);
  UserDefaults reader(file);
  int seen = -1;
  int torn = 0;
  int absent = 0;
  while (seen < 100 && torn == 0) {
    const auto text = reader.string("list");
    if (!text) {
      absent += seen >= 0 ? 1 : 0;
      continue;
    }
    const int round = roundOf(*text);
    if (round < seen || *text != joined(piecesOf(round))) ++torn;
    seen = round;
  }
  ::kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_EQ(torn, 0) << "a reader saw a list that no save wrote";
  EXPECT_EQ(absent, 0) << "a reader lost the list while it was rewritten";

  // Whatever the kill cut short, the list reads whole; chunks the writer left unnamed go once
  // they are a minute old.
  const auto last = UserDefaults(file).string("list");
  ASSERT_TRUE(last);
  EXPECT_GE(roundOf(*last), seen);
  EXPECT_EQ(*last, joined(piecesOf(roundOf(*last))));
  for (const auto& name : memberFiles(file)) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (file.parent_path() / name).c_str(), times, 0), 0);
  }
  EXPECT_EQ(UserDefaults(file).string("list"), last);
  const auto files = memberFiles(file);
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), namedFiles(file));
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

TEST_F(UserDefaultsTest, whatAnOutsideHandLeavesAtItsFilesIsRefusedUnreadAndMovedAside) {
  for (const auto& c : testing::kHostileFiles) {
    SCOPED_TRACE(c.name);
    // In place of the defaults file: the store reads empty, and a save writes a good file.
    {
      const auto file = fileIn("hostile-file");
      testing::placeHostileFile(file, c.kind, UserDefaults::kMaxJsonFileBytes);
      ConsoleCapture console;
      UserDefaults defaults(file);
      EXPECT_EQ(defaults.dictionaryRepresentation(), Value::object());
      ASSERT_EQ(console.lines().size(), 1u);
      const std::string line = console.lines()[0];
      EXPECT_EQ(
          line.find(std::string("UserDefaults: defaults.json could not be read (") + c.reason), 0u)
          << line;
      EXPECT_NE(line.find("; moved aside as defaults.json.corrupt-1700000000, starting empty"),
                std::string::npos)
          << line;
      defaults.set("key", 1);
      ASSERT_TRUE(defaults.synchronize());
      EXPECT_EQ(UserDefaults(file).integer("key"), 1);
      fs::remove_all(file.parent_path());
    }
    // In place of a member file: only its key reads as absent.
    {
      const auto file = fileIn("hostile-member");
      UserDefaults writer(file);
      writer.set("large", std::string(UserDefaults::kSeparateBytes, 'l'));
      writer.set("small", true);
      ASSERT_TRUE(writer.synchronize());
      const std::string member = memberFiles(file).at(0);
      testing::placeHostileFile(file.parent_path() / member, c.kind,
                                UserDefaults::kMaxJsonFileBytes);
      ConsoleCapture console;
      UserDefaults reader(file);
      EXPECT_EQ(reader.object("large"), std::nullopt);
      EXPECT_EQ(reader.boolean("small"), true);
      ASSERT_EQ(console.lines().size(), 1u);
      const std::string line = console.lines()[0];
      EXPECT_NE(line.find("could not be read from " + member + " (" + c.reason), std::string::npos)
          << line;
      EXPECT_NE(line.find("moved aside as " + member + ".corrupt-1700000000); it reads as absent"),
                std::string::npos)
          << line;
      fs::remove_all(file.parent_path());
    }
  }
}

// A member index that no writer makes is refused as a whole, before any member file is joined:
// one megabyte named 5,000 times would otherwise be five gigabytes in every reader.
TEST_F(UserDefaultsTest, aMemberIndexNamingAFileTwiceOrPastTheStoresBoundIsRefused) {
  const std::string a = "defaults.json.member-00000000000000aa";
  const std::string b = "defaults.json.member-00000000000000bb";
  const std::string twice = "its member index names " + a + " more than once";
  const struct {
    const char* name;
    Value index;
    std::size_t fileBytes;  // of each of a and b
    std::string reason;
  } cases[] = {
      {"one file named 5,000 times",
       Value::object({{"list", Value::array(std::vector<Value>(5000, Value(a)))}}),
       std::size_t{1} << 20, twice},
      {"one file named by two keys",
       Value::object({{"list", a}, {"other", Value::array({Value(b), Value(a)})}}), 100, twice},
      {"two files past the bound together", Value::object({{"list", Value::array({a, b})}}),
       UserDefaults::kMaxStoreBytes / 2 + 1,
       "larger than " + std::to_string(UserDefaults::kMaxStoreBytes) +
           " bytes with its member files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fileIn("index");
    fs::create_directories(file.parent_path());
    for (const auto& name : {a, b}) {
      std::ofstream(file.parent_path() / name) << "";
      fs::resize_file(file.parent_path() / name, c.fileBytes);  // sparse: no disk taken
    }
    Value object = Value::object({{"small", true}});
    object.set(UserDefaults::kSeparateMembersKey, c.index);
    ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, DefaultsFile::render(object)));
    ConsoleCapture console;
    EXPECT_EQ(UserDefaults(file).dictionaryRepresentation(), Value::object());
    EXPECT_EQ(console.lines(), std::vector<std::string>{
                                   "UserDefaults: defaults.json could not be read (" + c.reason +
                                   "); moved aside as defaults.json.corrupt-1700000000, "
                                   "starting empty"});
    fs::remove_all(file.parent_path());
  }
}

// What a save writes is what readers take: a value past a member file's bound stays out, the
// one stored before stays in, for this instance too, and synchronize() says so.
TEST_F(UserDefaultsTest, aValueReadersWouldRefuseIsNotStoredAndTheStoredOneStays) {
  const auto file = fileIn("bounded");
  UserDefaults writer(file);
  writer.set("whole", "before");
  ASSERT_TRUE(writer.synchronize());
  ConsoleCapture console;
  // With its quotes, one byte past a member file's bound.
  writer.set("whole", std::string(UserDefaults::kMaxJsonFileBytes - 1, 'w'));
  writer.set("small", true);
  EXPECT_FALSE(writer.synchronize());
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{"UserDefaults: the value for whole is larger than 1048576 "
                                     "bytes; it is not stored"});
  const UserDefaults reader(file);
  for (const UserDefaults* defaults :
       std::initializer_list<const UserDefaults*>{&writer, &reader}) {
    EXPECT_EQ(defaults->string("whole"), "before");
    EXPECT_EQ(defaults->boolean("small"), true);
  }
}

// Hundreds of keys of a few kilobytes each: each line fits the defaults file, all of them do not,
// and the largest go to files of their own rather than past what the file's reader takes.
TEST_F(UserDefaultsTest, manyMembersThatFillTheFileAreAllReadBack) {
  const auto file = fileIn("many");
  UserDefaults writer(file);
  auto valueOf = [](int i) { return std::string(6 * 1024, static_cast<char>('a' + i % 26)); };
  for (int i = 0; i < 200; ++i) writer.set("key" + std::to_string(i), valueOf(i));
  ASSERT_TRUE(writer.synchronize());
  EXPECT_LE(fs::file_size(file), UserDefaults::kMaxJsonFileBytes);
  EXPECT_FALSE(memberFiles(file).empty());
  const UserDefaults reader(file);
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reader.string("key" + std::to_string(i)), valueOf(i));
  }
  // Saved again unchanged, nothing is written anew; a key changed, the rest keeps its files.
  auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = sorted(memberFiles(file));
  for (int i = 0; i < 200; ++i) writer.set("key" + std::to_string(i), valueOf(i));
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(sorted(memberFiles(file)), before);
  writer.set("key7", "short now");
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(UserDefaults(file).string("key7"), "short now");
  EXPECT_EQ(UserDefaults(file).string("key8"), valueOf(8));
}

// The saved-city list may hold what the whole store may hold; a save past that is refused as a
// whole, reported, and leaves the files as they were.
TEST_F(UserDefaultsTest, aSavePastTheStoresBoundIsRefusedAndTheFilesStayAsTheyWere) {
  const auto file = fileIn("total");
  UserDefaults writer(file);
  const std::string megabyte(std::size_t{1} << 20, 'p');
  auto piecesOf = [&megabyte](std::size_t megabytes) {
    return std::vector<std::string_view>(megabytes, megabyte);
  };
  writer.setPieces("list", piecesOf(20));  // past half the store
  writer.set("small", 1);
  ASSERT_TRUE(writer.synchronize());
  EXPECT_EQ(UserDefaults(file).string("list")->size(), 20u << 20);

  const auto contents = [&file] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      files[entry.path().filename()] = *DeviceDirectory::readFile(entry.path(), 64u << 20);
    }
    return files;
  };
  const auto before = contents();
  ConsoleCapture console;
  auto pieces = piecesOf(UserDefaults::kMaxStoreBytes >> 20);
  writer.setPieces("list", pieces);
  writer.set("small", 2);
  EXPECT_FALSE(writer.synchronize());
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{
                "UserDefaults: the save of defaults.json is refused: it would hold more than "
                "33554432 bytes with its member files, more than its readers take; the stored "
                "values stay"});
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(writer.integer("small"), 1);
  EXPECT_EQ(writer.string("list")->size(), 20u << 20);
}

// A reader of a few keys reads the defaults file and nothing else: the member files of the keys
// it never asks for stay unread.
TEST_F(UserDefaultsTest, aKeyNobodyAsksForCostsNoRead) {
  const auto file = fileIn("by-key");
  {
    UserDefaults writer(file);
    std::vector<std::string> rows;
    for (int i = 0; i < 500; ++i)
      rows.push_back(",{\"row\":" + std::to_string(i) + "}" + std::string(100, ' '));
    writer.setPieces("list", {rows.begin(), rows.end()});
    writer.set("large", std::string(UserDefaults::kSeparateBytes, 'l'));
    writer.set("latitude", "35.0");
    ASSERT_TRUE(writer.synchronize());
  }
  ASSERT_GT(memberFiles(file).size(), 2u);
  UserDefaults reader(file);
  EXPECT_EQ(reader.string("latitude"), "35.0");
  EXPECT_EQ(reader.string("missing"), std::nullopt);
  EXPECT_EQ(reader.memberFileReads(), 0u);
  EXPECT_EQ(reader.string("large")->size(), UserDefaults::kSeparateBytes);
  EXPECT_EQ(reader.memberFileReads(), 1u);
  // Asked again, it is not read again; nor after another key changed the file.
  EXPECT_TRUE(reader.string("large"));
  {
    UserDefaults writer(file);
    writer.set("latitude", "36.0");
    ASSERT_TRUE(writer.synchronize());
  }
  EXPECT_EQ(reader.string("latitude"), "36.0");
  EXPECT_TRUE(reader.string("large"));
  EXPECT_EQ(reader.memberFileReads(), 1u);
}

// A long list read run by run: each chunk once, in order, by a name that stays its own while its
// bytes do; after a change of one row, only the runs that changed are new.
TEST_F(UserDefaultsTest, aPiecedTextIsReadRunByRunAndRunsKeepTheirNames) {
  const auto file = fileIn("runs");
  UserDefaults writer(file);
  std::vector<std::string> rows{"["};
  for (int i = 0; i < 2000; ++i) {
    rows.push_back(std::string(i ? ",\n" : "\n") + "{\"row\":" + std::to_string(i) + "}" +
                   std::string(60, ' '));
  }
  rows.emplace_back("\n]");
  writer.setPieces("list", viewsOf(rows));
  writer.set("short", "[1]");
  ASSERT_TRUE(writer.synchronize());

  UserDefaults reader(file);
  std::map<std::string, std::string> runs;
  auto readAll = [&reader, &runs](std::string_view key, bool onlyNew) {
    return reader.readTextRuns(
        key, [&](std::string_view name) { return !onlyNew || !runs.contains(std::string(name)); },
        [&](std::string_view name, std::string_view bytes) {
          runs[std::string(name)] = std::string(bytes);
        });
  };
  const auto names = readAll("list", false);
  ASSERT_TRUE(names);
  EXPECT_GT(names->size(), 2u);
  std::string text;
  for (const auto& name : *names) text += runs.at(name);
  EXPECT_EQ(text, joined(rows));
  EXPECT_EQ(reader.memberFileReads(), names->size());

  rows[1000] = ",\n{\"row\":\"changed\"}";
  writer.setPieces("list", viewsOf(rows));
  ASSERT_TRUE(writer.synchronize());
  const std::size_t readBefore = reader.memberFileReads();
  const auto changed = readAll("list", true);
  ASSERT_TRUE(changed);
  EXPECT_LE(reader.memberFileReads() - readBefore, 2u);
  text.clear();
  for (const auto& name : *changed) text += runs.at(name);
  EXPECT_EQ(text, joined(rows));

  // A text kept in the file itself is one run with no name; a key that is no text has none.
  EXPECT_EQ(readAll("short", false), std::vector<std::string>{""});
  EXPECT_EQ(runs.at(""), "[1]");
  writer.set("number", 1);
  EXPECT_EQ(readAll("number", false), std::nullopt);
  EXPECT_EQ(readAll("missing", false), std::nullopt);
}

// Another process holding the folder's lock: no thread waits for it; the writes stay visible
// here and are tried again, past the lock's bound one line says so (once), and the writes reach
// the file on a later try once the lock is free.
TEST_F(UserDefaultsTest, aLockHeldByAnotherProcessIsWaitedForByNoThreadAndTheWritesComeLater) {
  FolderLock::setWaitForTesting(std::chrono::milliseconds(2'000));
  const auto defaults = UserDefaults::suite("group.locked");
  ASSERT_NE(defaults, nullptr);
  testing::LockedFolder locked(defaults->filePath().parent_path());
  ASSERT_TRUE(locked.held());

  ConsoleCapture console;
  defaults->set("temperatureNumber", "23");
  EXPECT_FALSE(defaults->synchronize());  // the test's thread is the main thread
  std::thread([&defaults] {
    defaults->set("humidity", "40%");
    EXPECT_FALSE(defaults->synchronize());
  }).join();
  EXPECT_EQ(FolderLock::mainThreadWaits(), 0u);
  EXPECT_EQ(FolderLock::waitsInVain(), 0u);
  EXPECT_EQ(defaults->string("temperatureNumber"), "23");
  env.advance(1.5);  // tried again within the bound, silently
  EXPECT_TRUE(console.lines().empty());
  env.advance(1.0);
  EXPECT_EQ(console.lines(), std::vector<std::string>{
                                 "UserDefaults: another process holds AppGroup/group.locked past "
                                 "the wait; its changes stay in memory and are saved once it lets "
                                 "go"});
  env.advance(3 * UserDefaults::kRetrySeconds);
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_FALSE(fs::exists(defaults->filePath()));

  locked.release();
  env.advance(UserDefaults::kRetrySeconds);
  UserDefaults reader(defaults->filePath());
  EXPECT_EQ(reader.string("temperatureNumber"), "23");
  EXPECT_EQ(reader.string("humidity"), "40%");
  EXPECT_EQ(FolderLock::waitsInVain(), 0u);
}

}  // namespace
}  // namespace corvane::foundation

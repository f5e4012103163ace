/*
 * Checks BoundedFile, which opens a path with a byte bound and reports content, failure or
 * refusal, together with DeviceDirectory's moving aside of refused files. The fixture fixes the
 * time at kNow, so every moved-aside name ends in ".corrupt-1700000000". The tests cover refusal
 * at open, paths that cannot be opened, reading whatever the file holds at read time, leaving
 * alone a file replaced after the refusal, pruning of older kept files, and readJsonObject logging
 * a refusal only once.
 */
#include "platform/foundation/BoundedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::foundation {
namespace {

namespace fs = std::filesystem;

// 64 is the number that appears in the "larger than 64 bytes" message.
constexpr std::size_t kBound = 64;
constexpr double kNow = 1'700'000'000.0;

class BoundedFileTest : public ::testing::Test {
 protected:
  // Every path lives inside the test environment's device directory.
  fs::path at(const char* name) const { return env.deviceDir() / name; }

  testing::TestEnvironment env{kNow};
};

// Each of these would hang a blocking open or fill memory without a bound; each is refused at
// once, before a byte is read, and moved aside as the file itself (a link as the link).
TEST_F(BoundedFileTest, whatIsNoRegularFileOrPastTheBoundIsRefusedUnreadAndMovedAside) {
  // The error message must begin with each case's reason (find returns 0); whatever follows the
  // reason is not checked.
  for (const auto& c : testing::kHostileFiles) {
    SCOPED_TRACE(c.name);
    const fs::path path = at("file.json");
    testing::placeHostileFile(path, c.kind, kBound);
    BoundedFile file = BoundedFile::open(path, kBound);
    ASSERT_TRUE(file.refused());
    EXPECT_EQ(file.state().error().message.find(c.reason), 0u) << file.state().error().message;
    EXPECT_FALSE(file.read());

    // The aside name is the original name plus ".corrupt-" plus kNow in whole seconds.
    const fs::path aside = at("file.json.corrupt-1700000000");
    EXPECT_EQ(file.moveAside(kNow), "; moved aside as file.json.corrupt-1700000000");
    // symlink_status looks at a link itself and not its target, so a device link must still be a
    // link after the move.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    EXPECT_EQ(fs::is_symlink(aside), c.kind == testing::HostileFile::deviceLink);
    // Removing it keeps the same aside name free for the next case; a second file moved at the
    // same second gets a "-1" suffix.
    fs::remove(aside);
  }
}

TEST_F(BoundedFileTest, whatCannotBeOpenedIsNamedAndNeverMoved) {
  // A link that points to itself makes any open fail with ELOOP.
  const fs::path loop = at("loop");
  fs::create_symlink(loop, loop);
  fs::create_directories(at("folder"));
  std::ofstream(at("plain")) << "x";
  const struct {
    fs::path path;
    ErrorKind kind;
    std::string message;
  } cases[] = {
      {at("missing"), ErrorKind::NotFound, "no such file"},
      {at("plain") / "below", ErrorKind::NotFound, "no such file"},
      {loop, ErrorKind::Io, std::strerror(ELOOP)},
      {at("folder"), ErrorKind::Refused, "a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const BoundedFile file = BoundedFile::open(c.path, kBound);
    ASSERT_FALSE(file.state());
    EXPECT_EQ(file.state().error().kind, c.kind);
    EXPECT_EQ(file.state().error().message, c.message);
    // Only failures that are not refusals are checked to move nothing; moveAside returns an empty
    // string when it moves nothing.
    if (c.kind != ErrorKind::Refused) {
      EXPECT_EQ(file.moveAside(kNow), "");
    }
  }
  // The error keeps the system's errno as well as its message.
  EXPECT_EQ(BoundedFile::open(loop, kBound).state().error().code, ELOOP);
}

// The bound is applied when the file is read, not when it is opened. 10 bytes plus 54 appended
// gives 64 and is read; 10 plus 55 gives 65 and is refused.
TEST_F(BoundedFileTest, readsTheWholeFileUpToTheBoundAsItIsWhenRead) {
  const fs::path path = at("file");
  const struct {
    const char* name;
    std::size_t atOpen;
    std::size_t added;  // after the open
    bool read;
  } cases[] = {
      {"empty", 0, 0, true},
      {"exactly the bound", kBound, 0, true},
      {"grown to the bound", 10, kBound - 10, true},
      {"grown past the bound", 10, kBound - 9, false},
      {"empty, grown past the bound", 0, 5000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case truncates and rewrites the file before opening it.
    std::ofstream(path, std::ios::binary) << std::string(c.atOpen, 'a');
    BoundedFile file = BoundedFile::open(path, kBound);
    ASSERT_TRUE(file.state());
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(c.added, 'b');
    auto bytes = file.read();
    ASSERT_EQ(bytes.ok(), c.read);
    if (c.read) {
      EXPECT_EQ(*bytes, std::string(c.atOpen, 'a') + std::string(c.added, 'b'));
    } else {
      EXPECT_EQ(bytes.error().kind, ErrorKind::Refused);
      EXPECT_EQ(bytes.error().message, "larger than 64 bytes");
    }
  }
}

TEST_F(BoundedFileTest, aFileAnotherProcessPutInPlaceMeanwhileIsNotMoved) {
  const fs::path path = at("file.json");
  testing::placeHostileFile(path, testing::HostileFile::pastBound, kBound);
  const BoundedFile refused = BoundedFile::open(path, kBound);
  ASSERT_TRUE(refused.refused());
  // The file is replaced after the refusal, so moveAside must find a different file in place and
  // leave it alone.
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(path, "{}"));
  EXPECT_EQ(refused.moveAside(kNow), "");
  EXPECT_EQ(*DeviceDirectory::readFile(path), "{}");

  fs::remove(path);
  // With nothing left at the path, moveAside again moves nothing and returns an empty string.
  EXPECT_EQ(refused.moveAside(kNow), "");
}

// A file refused at every start is kept aside each time; only the newest few stay, of each
// name on its own, with a database's log beside it, and other files are left alone.
TEST_F(BoundedFileTest, onlyTheNewestFilesKeptAsideOfEachNameStay) {
  const fs::path folder = at("kept");
  fs::create_directories(folder);
  std::ofstream(folder / "other.json.corrupt-1") << "x";
  std::ofstream(folder / "file.json.corrupt-notes") << "x";
  std::ofstream(folder / "file.json.corrupt-1699999000-wal") << "log";
  // Five refusals at kNow − 1000, kNow − 10, kNow, kNow and kNow + 5. The two at kNow become
  // "-1700000000" and "-1700000000-1". The two older files and the old "-wal" log are pruned.
  for (double now : {kNow - 1000, kNow - 10, kNow, kNow, kNow + 5}) {
    std::ofstream(folder / "file.json") << "refused";
    ASSERT_TRUE(DeviceDirectory::moveAside(folder / "file.json", now));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Names without a number after "corrupt-" and files kept aside under another name both survive
  // the pruning.
  EXPECT_EQ(names, (std::vector<std::string>{"file.json.corrupt-1700000000",
                                             "file.json.corrupt-1700000000-1",
                                             "file.json.corrupt-1700000005",
                                             "file.json.corrupt-notes", "other.json.corrupt-1"}));
}

TEST_F(BoundedFileTest, aJsonObjectFileThatCannotBeUsedIsRefusedWithOneLineOnce) {
  const fs::path path = at("state.json");
  // With maxDepth 4, the "too deep" text is an object plus four nested arrays, five levels in all.
  const JsonLimits limits{.maxBytes = kBound, .maxDepth = 4};
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not JSON", "{", "not JSON"},
      {"not an object", "[1]", "not a JSON object"},
      {"too deep", "{\"a\": [[[[1]]]]}", "nested deeper than 4 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path) << c.text;
    ConsoleCapture console;
    // The third argument is the name used in the console line, not the path that is read.
    EXPECT_EQ(BoundedFile::readJsonObject(path, limits, "System/state.json"), std::nullopt);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], std::string("System/state.json refused (") + c.reason +
                                      "); moved aside as state.json.corrupt-1700000000");
    console.clear();
    // The first call moved the file aside, so the second finds nothing there and returns nullopt
    // without printing anything.
    EXPECT_EQ(BoundedFile::readJsonObject(path, limits, "System/state.json"), std::nullopt);
    EXPECT_TRUE(console.lines().empty());
    // This frees the aside name so the next case expects the same suffix.
    fs::remove(at("state.json.corrupt-1700000000"));
  }

  // A usable object is returned as parsed and prints nothing.
  std::ofstream(path) << R"({"a": 1})";
  ConsoleCapture console;
  EXPECT_EQ(BoundedFile::readJsonObject(path, limits, "System/state.json"),
            json::Value::object({{"a", 1}}));
  EXPECT_TRUE(console.lines().empty());
}

}  // namespace
}  // namespace corvane::foundation

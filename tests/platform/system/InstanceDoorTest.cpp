/*
 * Tests InstanceDoor, a Unix-domain socket at a per-name path through which a second launch hands
 * a URL to the running instance. The fixture opens a door whose callback collects URLs into
 * arrived, and knock speaks the line protocol by hand: one line per connection, answered "ok\n" or
 * "no\n". Callbacks run only on the test environment's main loop, so tests call runUntilIdle
 * before checking arrived.
 */
#include "platform/system/InstanceDoor.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

namespace fs = std::filesystem;

class InstanceDoorTest : public ::testing::Test {
 protected:
  // Uses EXPECT, since ASSERT cannot be used in a function that returns a value; on failure it
  // returns null and the caller's own checks fail.
  std::unique_ptr<InstanceDoor> openDoor() {
    auto door = InstanceDoor::open(path, [this](std::string url) { arrived.push_back(url); });
    EXPECT_TRUE(door.ok());
    return door ? std::move(*door) : nullptr;
  }

  // Sends raw bytes to the door and returns what it answers ("" when it closes unanswered).
  std::string knock(const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // MSG_NOSIGNAL makes a peer that has already closed show up as an error return instead of a
    // SIGPIPE that would end the test process.
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    // One byte is held back so the buffer stays NUL-terminated; the expected answers are three
    // bytes long.
    char answer[16] = {};
    const ssize_t got = ::recv(fd, answer, sizeof(answer) - 1, 0);
    ::close(fd);
    // Both a closed connection (0) and an error (-1) give the empty string.
    return got > 0 ? std::string(answer, static_cast<std::size_t>(got)) : std::string();
  }

  testing::TestEnvironment env;
  // Resolved inside the environment's device directory, as the first test checks.
  fs::path path = InstanceDoor::pathFor("corvane");
  std::vector<std::string> arrived;
};

TEST_F(InstanceDoorTest, urlsHandedOverArriveOnTheMainLoopInOrder) {
  auto door = openDoor();
  EXPECT_EQ(path, env.deviceDir() / "System" / "corvane.door");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // No group or other permission bits may be set on the socket file.
  EXPECT_EQ(info.st_mode & 077, 0u) << "the door is its owner's only";

  EXPECT_TRUE(InstanceDoor::handOver(path, "corvane6499000001://open"));
  EXPECT_TRUE(InstanceDoor::handOver(path, "corvane6499000001://"));
  // Both hand-overs have succeeded, but delivery waits for the loop; after it runs, the URLs must
  // arrive in the order they were sent.
  EXPECT_TRUE(arrived.empty()) << "nothing runs off the main loop";
  env.runUntilIdle();
  EXPECT_EQ(arrived,
            (std::vector<std::string>{"corvane6499000001://open", "corvane6499000001://"}));
}

TEST_F(InstanceDoorTest, oneDoorPerPathAndAClosedDoorIsGone) {
  // With no door open yet, handOver reports failure.
  EXPECT_FALSE(InstanceDoor::handOver(path, "corvane6499000001://open")) << "nobody listens";
  {
    auto door = openDoor();
    auto second = InstanceDoor::open(path, [](std::string) {});
    ASSERT_FALSE(second.ok());
    // A second door on a path that is already in use is Refused, which is a different kind from
    // the Io failures below.
    EXPECT_EQ(second.error().kind, foundation::ErrorKind::Refused);
  }
  // Destroying the door at the end of the block removes the socket file.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(InstanceDoor::handOver(path, "corvane6499000001://open"));
}

TEST_F(InstanceDoorTest, aDoorLeftByAProgramThatEndedIsReplaced) {
  // A socket nobody listens on any more, as a killed program leaves it.
  fs::create_directories(path.parent_path());
  // Binding creates the socket file, and closing without listening leaves it on disk with nobody
  // accepting; open must take that path over instead of refusing it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);

  auto door = openDoor();
  EXPECT_TRUE(InstanceDoor::handOver(path, "corvane6499000001://open"));
}

// Peers that connect and say nothing are served beside the hand-over, not before it; more of
// them than the door keeps open push out the oldest.
TEST_F(InstanceDoorTest, silentConnectionsDoNotHoldUpAHandOver) {
  auto door = openDoor();
  // Eight silent peers stay under the limit, while kMaxConnections + 4 goes past it, so the oldest
  // silent connections are pushed out.
  for (const std::size_t silent : {std::size_t{8}, InstanceDoor::kMaxConnections + 4}) {
    SCOPED_TRACE(silent);
    std::vector<int> peers;
    for (std::size_t i = 0; i < silent; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
      peers.push_back(fd);
    }
    arrived.clear();
    EXPECT_TRUE(InstanceDoor::handOver(path, "corvane6499000001://open"));
    env.runUntilIdle();
    EXPECT_EQ(arrived, std::vector<std::string>{"corvane6499000001://open"});
    // The peers are closed before the next round so the rounds do not add up.
    for (const int fd : peers) ::close(fd);
  }
}

TEST_F(InstanceDoorTest, refusedLinesAndUnusablePaths) {
  auto door = openDoor();
  // A control character inside the URL, an empty line and a line longer than kMaxURLBytes are each
  // answered "no"; only the plain URL reaches the callback.
  EXPECT_EQ(knock("corvane6499000001://a\x01"
                  "b\n"),
            "no\n");
  EXPECT_EQ(knock("\n"), "no\n");
  EXPECT_EQ(knock(std::string(InstanceDoor::kMaxURLBytes + 10, 'x') + "\n"), "no\n");
  EXPECT_EQ(knock("corvane6499000001://open\n"), "ok\n");
  // A URL containing a newline would be read as two lines, so handOver refuses it.
  EXPECT_FALSE(InstanceDoor::handOver(path, "two\nlines"));
  env.runUntilIdle();
  EXPECT_EQ(arrived, std::vector<std::string>{"corvane6499000001://open"});

  // A regular file where the door should be is left alone.
  const fs::path file = env.deviceDir() / "System" / "other.door";
  { std::ofstream(file) << "kept"; }
  auto onFile = InstanceDoor::open(file, [](std::string) {});
  ASSERT_FALSE(onFile.ok());
  // Open fails with Io and must not remove the regular file.
  EXPECT_EQ(onFile.error().kind, foundation::ErrorKind::Io);
  EXPECT_TRUE(fs::is_regular_file(file));

  // The path is longer than sun_path can hold, so the socket cannot be bound and open reports Io.
  auto tooLong =
      InstanceDoor::open(env.deviceDir() / std::string(120, 'd') / "x.door", [](std::string) {});
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.error().kind, foundation::ErrorKind::Io);
}

}  // namespace
}  // namespace corvane::system

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/base/Result.h"

namespace corvane::system {

// The door of a running program for URLs meant for it: a Unix socket in the device directory,
// reachable by its owner only. A tap that would start a second copy of the program hands its
// URL through the door instead, and the running copy opens it (and comes to the front).
//
// One URL per connection: the caller writes it and a line feed; the door answers "ok\n" once
// the URL is queued on the main loop, or "no\n" for a line it refuses (empty, too long, with
// control characters) or that does not come within a second of connecting. Connections from
// another user are closed unanswered. The door serves its connections side by side, so a
// peer that connects and says nothing holds up nobody else; past kMaxConnections open at once
// the oldest is let go. The door keeps nothing of a URL once it is queued. The listening
// thread is the door's own; `arrived` runs on the main loop.
class InstanceDoor {
 public:
  static constexpr std::size_t kMaxURLBytes = 4096;
  static constexpr std::size_t kMaxConnections = 32;

  // Where the door of `program` lives: System/<program>.door in the device directory.
  static std::filesystem::path pathFor(std::string_view program);

  // Opens the door at `path`. Refused when a running program holds it already (hand the URL
  // over instead); Io when the socket cannot be made (the path too long for a socket, among
  // others). A door left behind by a program that ended is replaced.
  static foundation::Result<std::unique_ptr<InstanceDoor>> open(
      const std::filesystem::path& path, std::function<void(std::string url)> arrived);
  // Hands `url` to the program whose door is at `path`. True when it took the URL; false when
  // no program listens there, it refused the URL or did not answer within `timeoutSeconds`.
  static bool handOver(const std::filesystem::path& path, const std::string& url,
                       double timeoutSeconds = 2);

  // Closes the door and removes its socket.
  ~InstanceDoor();
  InstanceDoor(const InstanceDoor&) = delete;
  InstanceDoor& operator=(const InstanceDoor&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  InstanceDoor(std::filesystem::path path, int listenFd, int wakeFd,
               std::function<void(std::string)> arrived);
  struct Connection;
  void listen();
  // Reads what `connection` sent; true once it is answered (or must be dropped).
  bool serve(Connection& connection);

  std::filesystem::path path_;
  int listenFd_;
  int wakeFd_;  // an eventfd: written once to stop the thread
  std::function<void(std::string)> arrived_;
  std::thread thread_;
};

}  // namespace corvane::system

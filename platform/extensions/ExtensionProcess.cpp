/*
 * Runs one extension's runner as a child process and carries requests to it over a Unix socket
 * pair. `request` starts the runner when no socket is open, unless a restart delay is pending. It
 * then sends a header with a fresh id and arms a time-out timer. `receive` matches answers to
 * `pending_` by id, while `timedOut`, `ended` and `stop` tear the socket down, collect the child
 * with `reap` and fail whatever is still pending. Failures found inside `request` are delivered
 * through `deliverLater`, and callbacks hold only a weak pointer, so they do nothing once the
 * object is gone.
 */
#include "platform/extensions/ExtensionProcess.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/extensions/ChildProcess.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;
namespace fs = std::filesystem;

namespace {

// The runner finds its socket here.
constexpr int kRunnerSocketFd = 3;

// A runner leaves at once when its socket closes; a second is plenty. With the address
// sanitizer it first scans its memory for leaks and symbolizes what it finds (the font
// library's caches, suppressed), which takes from one to tens of seconds on a busy machine:
// that build waits for it, or the runner would be killed mid-check, left unchecked, and its
// symbolizer would die noisily on the pipe it lost.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_LEAKS_CHECKED_AT_EXIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(CORVANE_LEAKS_CHECKED_AT_EXIT)
constexpr double kLeaveSecondsOfThisBuild = 120;
#else
constexpr double kLeaveSecondsOfThisBuild = 1;
#endif

// Posts `done` to a later main-loop turn, so a failure is never delivered inside the caller's own
// `request` call. The result travels in a `shared_ptr` and is moved out once when the task runs,
// and an empty `done` is skipped.
void deliverLater(ExtensionChannel::Done done, ReplyResult result) {
  foundation::MainLoop::main().async(
      [done = std::move(done), held = std::make_shared<ReplyResult>(std::move(result))] {
        if (done) done(std::move(*held));
      });
}

}  // namespace

const double ExtensionProcess::kLeaveSeconds = kLeaveSecondsOfThisBuild;

// Reads /proc/self/exe to place the runner in the directory of the running program; when the link
// cannot be read, the bare name is returned instead.
fs::path RunnerLaunch::defaultRunner() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path name = "corvane-extension-runner";
  return ec ? name : exe.parent_path() / name;
}

// The constructor is private, so every instance is owned by a `shared_ptr`, which the
// `weak_from_this` calls in `start` and `request` need.
std::shared_ptr<ExtensionProcess> ExtensionProcess::make(RunnerLaunch launch) {
  return std::shared_ptr<ExtensionProcess>(new ExtensionProcess(std::move(launch)));
}

ExtensionProcess::~ExtensionProcess() {
  stop();
}

// Makes a socket pair and spawns the runner with one end as its descriptor 3, keeping the other
// end as `socket_`. Both ends are close-on-exec, so only the `dup2` copy survives into the child.
foundation::Status ExtensionProcess::start() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    return makeError(ErrorKind::Io,
                     std::string("no socket for the extension: ") + std::strerror(errno));
  }
  std::vector<std::string> arguments = {launch_.runner.string(),
                                        "--fd",
                                        std::to_string(kRunnerSocketFd),
                                        "--extension",
                                        launch_.bundle.directory.string(),
                                        "--device-dir",
                                        foundation::DeviceDirectory::root().string()};
  arguments.insert(arguments.end(), launch_.extraArguments.begin(), launch_.extraArguments.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy, so only descriptor 3 reaches the runner.
  posix_spawn_file_actions_adddup2(&actions, fds[1], kRunnerSocketFd);
  auto spawned = spawnChild(arguments, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The runner's end was closed in the parent whether or not the spawn worked, so once the runner
  // exits nothing here holds it open and the socket sees its end. On a failed spawn the host end
  // is closed as well.
  if (!spawned) {
    ::close(fds[0]);
    return spawned.error();
  }
  const pid_t pid = *spawned;
  pid_ = pid;
  ++launches_;
  // Counts sends on this socket only, for `waitUntilAnswered`; ids from `nextId_` keep growing
  // across launches, so an id is never reused.
  sentOnSocket_ = 0;
  std::weak_ptr<ExtensionProcess> weak = weak_from_this();
  // Both callbacks hold a weak pointer, so a socket outliving this object delivers to nobody.
  socket_ = MessageSocket::adopt(
      fds[0],
      [weak](Message reply) {
        if (auto self = weak.lock()) self->receive(std::move(reply));
      },
      [weak](std::optional<foundation::Error> failure) {
        if (auto self = weak.lock()) self->ended(std::move(failure));
      });
  return foundation::ok();
}

void ExtensionProcess::request(std::string_view service, std::string_view method,
                               json::Value arguments, Done done) {
  // With no runner, refuse while the restart delay runs, else start one. Example: a runner that
  // ended at 100 with a 1 s delay gives `restartNotBefore_` 101; a request at 100.3 has wait 0.7,
  // reported as ceil(0.7) = 1 s.
  if (!socket_) {
    if (const double wait = restartNotBefore_ - foundation::MainLoop::main().now(); wait > 0) {
      deliverLater(std::move(done),
                   makeError(ErrorKind::Unavailable,
                             "the extension's process starts again in " +
                                 std::to_string(static_cast<int>(std::ceil(wait))) + " s"));
      return;
    }
    reap(kLeaveSeconds);  // a runner that ended is collected before the next one starts
    if (auto started = start(); !started) {
      deliverLater(std::move(done), started.error());
      return;
    }
  }
  const std::uint64_t id = nextId_++;
  Message message;
  message.header = json::Value::object(
      {{"id", id}, {"service", service}, {"method", method}, {"arguments", std::move(arguments)}});
  if (auto sent = socket_->send(message); !sent) {
    deliverLater(std::move(done), sent.error());
    return;
  }
  ++sentOnSocket_;
  std::weak_ptr<ExtensionProcess> weak = weak_from_this();
  // Each request gets its own one-shot timer; `receive` and `failPending` invalidate it, and
  // `timedOut` checks `pending_` again in case the answer came first.
  auto deadline = foundation::Timer::scheduled(kRequestTimeoutSeconds, /*repeats=*/false,
                                               [weak, id](foundation::Timer&) {
                                                 if (auto self = weak.lock()) self->timedOut(id);
                                               });
  pending_.emplace(id, Pending{std::move(done), std::move(deadline)});
}

void ExtensionProcess::timedOut(std::uint64_t id) {
  // Does nothing if the request was already answered, or if the process already ended and its open
  // requests were failed then.
  if (!pending_.count(id) || !socket_) return;
  foundation::Console::print("extension " + launch_.bundle.identifier + " did not answer within " +
                             std::to_string(static_cast<int>(kRequestTimeoutSeconds)) +
                             " s; its process is replaced");
  // A hung runner does not leave when its socket closes.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  socket_->close();
  socket_.reset();
  // After SIGKILL the wait ends quickly. `endedOnItsOwn` then arms the restart delay, so a
  // time-out counts as an end in a row.
  reap(kLeaveSeconds);
  endedOnItsOwn();
  failPending(makeError(ErrorKind::Timeout, "the extension did not answer in time"));
}

void ExtensionProcess::endedOnItsOwn() {
  restartNotBefore_ = foundation::MainLoop::main().now() + restartDelay_.next();
}

// With no socket, every sent request has already been answered or failed, so there is nothing to
// wait for; otherwise the socket counts arrivals against `sentOnSocket_`.
bool ExtensionProcess::waitUntilAnswered(double timeoutSeconds) {
  if (!socket_) return true;
  return socket_->waitForArrivals(sentOnSocket_, timeoutSeconds);
}

void ExtensionProcess::receive(Message reply) {
  const json::Value id = reply.header["id"];
  // Drops answers whose id is not a non-negative integer or matches no open request, such as one
  // that already timed out or was failed.
  if (!id.isInteger() || id.asInt64() < 0) return;
  auto found = pending_.find(static_cast<std::uint64_t>(id.asInt64()));
  if (found == pending_.end()) return;
  // The entry leaves `pending_` before `done` runs, so a `done` that sends new requests or stops
  // the process finds the map consistent.
  Done done = std::move(found->second.done);
  found->second.deadline->invalidate();
  pending_.erase(found);
  restartDelay_.reset();  // it answers: a later end starts the delays afresh
  if (auto error = replyError(reply.header)) {
    done(*error);
    return;
  }
  Reply answer;
  if (reply.header.contains("result")) answer.result = reply.header["result"];
  answer.payload = std::move(reply.payload);
  done(std::move(answer));
}

// The socket reported its end. `reap(0)` polls only once, so a runner still exiting keeps `pid_`
// and is collected by the `reap` in the next `request`, before a new start.
void ExtensionProcess::ended(std::optional<foundation::Error> failure) {
  socket_.reset();
  reap(0);
  endedOnItsOwn();
  failPending(makeError(
      ErrorKind::Unavailable,
      "the extension's process ended" + (failure ? " (" + failure->message + ")" : std::string())));
}

void ExtensionProcess::failPending(const foundation::Error& error) {
  // Moving the map out and clearing the moved-from member leaves `pending_` empty before any
  // failure is queued; each `done` runs on a later turn.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, open] : pending) {
    open.deadline->invalidate();
    deliverLater(std::move(open.done), error);
  }
}

// Polls `waitpid` every 5 ms until the child is collected or `graceSeconds` pass, then kills it
// and waits without limit; a grace of 1 s is about 200 polls. A zero grace never kills: it returns
// and leaves `pid_` set.
void ExtensionProcess::reap(double graceSeconds) {
  if (pid_ <= 0) return;
  // The runner leaves as soon as its socket closes; give it a moment, then make it.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    // EINTR retries; any other `waitpid` error gives up on the child and still clears `pid_`.
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      if (graceSeconds <= 0) return;  // still leaving; collected later
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // `status` stays 0 when `waitpid` failed, so nothing is printed then.
  if (WIFSIGNALED(status)) {
    foundation::Console::print("extension " + launch_.bundle.identifier + " ended by signal " +
                               std::to_string(WTERMSIG(status)));
  }
  pid_ = -1;
}

// Unlike `timedOut` and `ended`, this arms no restart delay, so the next request starts a runner
// at once; open requests fail with Cancelled.
void ExtensionProcess::stop() {
  if (socket_) {
    socket_->close();
    socket_.reset();
  }
  reap(kLeaveSeconds);
  failPending(makeError(ErrorKind::Cancelled, "the extension was stopped"));
}

}  // namespace corvane::extensions

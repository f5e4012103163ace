#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/MessageSocket.h"
#include "platform/foundation/Backoff.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::extensions {

// How to start the process of one extension.
struct RunnerLaunch {
  std::filesystem::path runner;  // the runner program
  ExtensionBundleInfo bundle;
  // Passed on to the runner after its own arguments ("--os-version", "16.1").
  std::vector<std::string> extraArguments;

  // The runner next to the running program ("corvane-extension-runner").
  static std::filesystem::path defaultRunner();
};

// The host's side of one extension's process: the runner, started on the first request with
// a socket to it as its descriptor 3 and the device directory of this process; started again
// on the next request after it ended. Requests are answered in whatever order the extension
// answers them; when the process ends, every request still open fails with Unavailable.
//
// The process always comes back, and never too often: a request the runner leaves unanswered
// for kRequestTimeoutSeconds fails with Timeout, and the runner is killed and replaced. After
// the runner ended on its own (a crash, a time-out), the next start waits
// kFirstRestartDelaySeconds, doubling with each further end in a row up to
// kMaxRestartDelaySeconds; requests meanwhile fail with Unavailable at once. An answer resets
// the delay. Times are the main loop's clock.
//
// The host owns it; stopping (or destroying) it closes the socket, so the runner leaves its
// loop and exits, and waits for the process. Main thread.
class ExtensionProcess final : public ExtensionChannel,
                               public std::enable_shared_from_this<ExtensionProcess> {
 public:
  static constexpr double kRequestTimeoutSeconds = 30;
  static constexpr double kFirstRestartDelaySeconds = 1;
  static constexpr double kMaxRestartDelaySeconds = 60;
  // How long a runner asked to leave has before it is killed.
  static const double kLeaveSeconds;

  static std::shared_ptr<ExtensionProcess> make(RunnerLaunch launch);
  ~ExtensionProcess() override;

  void request(std::string_view service, std::string_view method, json::Value arguments,
               Done done) override;

  // Blocks until every request sent so far has its answer waiting on the main loop (or the
  // process has ended); false when `timeoutSeconds` of real time pass first. For tests and
  // runs on a virtual clock.
  bool waitUntilAnswered(double timeoutSeconds);

  bool isRunning() const { return socket_ != nullptr; }
  pid_t pid() const { return pid_; }
  // How many times the runner was started.
  int launches() const { return launches_; }
  const RunnerLaunch& launch() const { return launch_; }
  // Ends the runner and waits for it (a runner that does not leave within kLeaveSeconds is
  // killed). The next request starts it again.
  void stop();

 private:
  explicit ExtensionProcess(RunnerLaunch launch) : launch_(std::move(launch)) {}
  foundation::Status start();
  void receive(Message reply);
  void ended(std::optional<foundation::Error> failure);
  void failPending(const foundation::Error& error);
  void reap(double graceSeconds);
  void timedOut(std::uint64_t id);
  // The runner ended without being asked to: the next start waits.
  void endedOnItsOwn();

  struct Pending {
    Done done;
    std::shared_ptr<foundation::Timer> deadline;
  };

  RunnerLaunch launch_;
  std::shared_ptr<MessageSocket> socket_;
  pid_t pid_ = -1;
  int launches_ = 0;
  std::uint64_t nextId_ = 1;
  std::uint64_t sentOnSocket_ = 0;
  std::map<std::uint64_t, Pending> pending_;
  foundation::Backoff restartDelay_{kFirstRestartDelaySeconds, kMaxRestartDelaySeconds};
  double restartNotBefore_ = 0;  // main-loop clock
};

}  // namespace corvane::extensions

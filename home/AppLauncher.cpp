/*
 * Registers a handler for the app's URL scheme. A URL goes first to an app window already open on
 * the same device directory, through its instance door. Failing that, the handler starts a new
 * `corvane` process and a detached thread reaps it. The other static helpers find the scheme and
 * the program, and build the command line that the handler and tests use.
 */
#include "home/AppLauncher.h"

#include <sys/wait.h>

#include <thread>

#include "platform/extensions/ChildProcess.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/system/InstanceDoor.h"
#include "platform/system/URLOpener.h"

namespace corvane::home {

namespace fs = std::filesystem;

std::string AppLauncher::appScheme() {
  auto schemes = foundation::Bundle::main().urlSchemes();
  // Only the first scheme in the bundle counts; with none, the result is empty and install
  // registers no handler.
  return schemes.empty() ? std::string() : schemes.front();
}

std::string AppLauncher::appURL() {
  return appScheme() + "://";
}

fs::path AppLauncher::appProgram() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, only the bare program name is returned, with no directory.
  return ec ? fs::path("corvane") : exe.parent_path() / "corvane";
}

std::vector<std::string> AppLauncher::commandLine(bool headless) {
  std::vector<std::string> command = {appProgram().string(), "--device-dir",
                                      foundation::DeviceDirectory::root().string()};
  // Example: headless appends "--headless", "--exit-after", "10" after the device directory, since
  // kHeadlessRunSeconds is 10.
  if (headless) {
    command.insert(command.end(), {"--headless", "--exit-after",
                                   std::to_string(static_cast<int>(kHeadlessRunSeconds))});
  }
  return command;
}

void AppLauncher::open(const std::string& url) {
  if (!system::URLOpener::shared().open(url)) {
    foundation::Console::print("corvane-home: the app cannot be opened");
  }
}

void AppLauncher::install(bool headless) {
  const std::string scheme = appScheme();
  if (scheme.empty()) return;
  system::URLOpener::shared().registerHandler(scheme, [headless](const std::string& url) {
    // An open window of the app takes the URL through its door and comes to the front.
    if (system::InstanceDoor::handOver(system::InstanceDoor::pathFor("corvane"), url)) {
      foundation::Console::print("corvane-home: brought the app to the front");
      return true;
    }
    // Otherwise a new app starts; it shows its first screen, which is what the URL asks for.
    auto started = extensions::spawnChild(commandLine(headless));
    if (!started) {
      foundation::Console::print("corvane-home: " + started.error().message);
      return false;
    }
    const pid_t pid = *started;
    foundation::Console::print("corvane-home: opened the app");
    // The detached thread waits for the child so its exit status is collected and it does not
    // linger as a zombie; the handler itself returns at once.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
  });
}

}  // namespace corvane::home

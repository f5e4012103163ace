#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::home {

// Opens the app when a URL of its scheme is opened (a tap on a widget or on its icon): hands the
// URL to an open window of the app on the same device directory (system::InstanceDoor), which
// comes to the front; else starts the `corvane` program next to this one on that directory, as
// its own process (reaped when it ends). A headless host starts it headless for a short run.
class AppLauncher {
 public:
  static constexpr double kHeadlessRunSeconds = 10;

  // The app's URL scheme, from the app's information values (the shared Info.json).
  static std::string appScheme();
  // The URL a widget opens: "<scheme>://".
  static std::string appURL();

  // Opens `url` through system::URLOpener (the app, for a URL of its scheme); one line when
  // nothing opens it.
  static void open(const std::string& url);

  // Gives the app's scheme to system::URLOpener.
  static void install(bool headless);
  // The command line that starts the app (tests).
  static std::vector<std::string> commandLine(bool headless);
  static std::filesystem::path appProgram();
};

}  // namespace corvane::home

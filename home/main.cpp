// corvane-home: the stand-in for the phone's home screen. Loads the widget extension in a
// process of its own, keeps the placed widgets, runs their timelines, follows the app's reload
// requests and shows the widgets in a window (or, headless, in snapshots).

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "home/AppLauncher.h"
#include "home/HomeHost.h"
#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OptionParser.h"
#include "platform/render/DesktopLauncher.h"
#include "platform/render/FontMap.h"
#include "platform/system/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

namespace {

using namespace corvane;

struct Options {
  bool headless = false;
  std::optional<std::filesystem::path> deviceDir;
  std::optional<double> exitAfterSeconds;
  std::string page = "home";
  std::optional<std::string> osVersion;
  std::optional<std::string> editWidget;
  std::optional<std::string> place;
};

void complain(const std::string& message) {
  std::fprintf(stderr, "corvane-home: %s\n", foundation::Console::escaped(message).c_str());
}

// SIGINT and SIGTERM end the run as the window's close does: the loop quits, the extensions'
// processes end and the last snapshots are written. Call before any other thread starts, so
// that every thread keeps the signals blocked and only the waiter takes them.
void quitOnSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int received = 0;
    // A signal may come before the loop runs.
    while (sigwait(&signals, &received) == 0) foundation::MainLoop::main().quitOnNextTurn();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // The widgets' pictures arrive as blocks of megabytes that are freed when the next picture
  // replaces them. glibc raises its mmap threshold past each such block it frees, and the next
  // ones then come from the heap, whose pages stay written for the process's life; a fixed
  // threshold gives them back each time.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  Options options;
  render::DesktopLauncher desktop;
  const auto pages = home::hostPageNames();
  foundation::OptionParser parser("corvane-home");
  parser.flag("--headless", options.headless, "run without a window")
      .option("--device-dir", foundation::OptionValue::path(options.deviceDir),
              std::string("the device directory the app uses\n") +
                  foundation::OptionParser::kDefaultDeviceDirectoryHelp)
      .option("--exit-after", foundation::OptionValue::seconds(options.exitAfterSeconds),
              "stop after SECONDS (real time: the widgets wait for other processes)")
      .option("--page", foundation::OptionValue::oneOf(options.page, pages, "NAME"),
              "the page to show: home, lock, or today (the notification centre)")
      .option("--os-version", foundation::OptionValue::text(options.osVersion, "VERSION"),
              "the system version the widgets see (default 17.0)")
      .option("--edit-widget", foundation::OptionValue::text(options.editWidget, "ID"),
              "edit the placed widget ID at start, as a long press does (with --place)")
      .option("--place", foundation::OptionValue::text(options.place, "NAME"),
              "the saved place --edit-widget chooses");
  desktop.declareOptions(parser);
  if (auto exitCode = parser.parseCommandLine(argc, argv)) return *exitCode;

  if (options.editWidget.has_value() != options.place.has_value()) {
    complain(
        "--edit-widget ID and --place NAME go together: the widget to edit and the saved "
        "place it is to show");
    return 2;
  }
  if (!options.headless && !system::Device::hasDisplay()) {
    complain("no display found; run with --headless to start without a window");
    return 2;
  }
  std::optional<widgets::OSVersion> osVersion;
  if (options.osVersion) {
    osVersion = widgets::OSVersion::parse(*options.osVersion);
    if (!osVersion) {
      complain("--os-version needs a version such as 16.1");
      return 2;
    }
    widgets::OSVersion::setCurrent(*osVersion);
  }
  // First, while this is the process's only thread (see openDisplay).
  desktop.openDisplay(options.headless);
  foundation::MainLoop::main();  // this thread is the main thread
  quitOnSignals();
  if (options.deviceDir) foundation::DeviceDirectory::setRoot(*options.deviceDir);
  if (auto usable = foundation::DeviceDirectory::checkWritable(); !usable) {
    complain(usable.error().message + "; give --device-dir a folder this user can write");
    return 1;
  }
  // The host's own defaults are not the app's.
  foundation::Bundle::setMainIdentifier("com.corvane.home");
  if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
    ui::Font::registerFamiliesIn(*fonts);
  }
  if (auto fonts = render::installBundleFonts(); !fonts) complain(fonts.error().message);
  home::AppLauncher::install(options.headless);

  home::HomeHost::Options hostOptions;
  hostOptions.page = options.page;
  hostOptions.scale = desktop.options().scale;
  hostOptions.snapshotDir = desktop.options().snapshotDir;
  hostOptions.extensionsDir = extensions::ExtensionBundleInfo::defaultDirectory();
  hostOptions.osVersion = widgets::OSVersion::current();
  auto host = home::HomeHost::make(hostOptions);

  auto window = ui::Window::make(ui::Window::sizeFor(ui::DeviceIdiom::phone));
  window->setRootViewController(host->pageController());
  window->makeKeyAndVisible();
  if (desktop.needsWindowHook(options.headless)) desktop.attach(*window, options.headless);
  host->start();
  if (options.editWidget && options.place) host->editWidget(*options.editWidget, *options.place);

  auto& loop = foundation::MainLoop::main();
  if (options.exitAfterSeconds) {
    loop.runFor(*options.exitAfterSeconds);
  } else {
    loop.run();
  }
  host->stop();
  const int status = desktop.failed() ? 1 : 0;
  desktop.detach();
  return status;
}

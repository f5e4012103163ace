// corvane: the application. Starts through applicationMain with AppDelegate and shows the
// main storyboard's first scene.

#include <cstdio>
#include <string>

#include "Corvane/app/AppOptions.h"
#include "Corvane/app/AppScenes.h"
#include "Corvane/cities/CityScenes.h"
#include "Corvane/shell/AppDelegate.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OptionParser.h"
#include "platform/render/DesktopLauncher.h"
#include "platform/render/FontMap.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/InstanceDoor.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/URLOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace corvane;

void complain(const std::string& message) {
  std::fprintf(stderr, "corvane: %s\n", foundation::Console::escaped(message).c_str());
}

// A windowed app keeps a door for URLs of its scheme (a tap on a widget): they come to this
// window instead of starting a second one. When another window of the app is open on the
// device directory already, this start hands it the app's URL, which brings it to the front,
// and ends. nullptr and no hand-over when the door cannot be made: the app runs on its own.
struct DoorOutcome {
  std::unique_ptr<system::InstanceDoor> door;
  bool handedOver = false;
};

DoorOutcome openDoor() {
  const auto path = system::InstanceDoor::pathFor("corvane");
  auto door = system::InstanceDoor::open(path, [](const std::string& url) {
    if (!ui::Application::isOwnURL(url)) return;
    std::printf("corvane: a link of the app came through the door; coming to the front\n");
    std::fflush(stdout);
    ui::Application::shared().open(url);
  });
  if (door) return {std::move(*door), false};
  if (door.error().kind == foundation::ErrorKind::Refused &&
      system::InstanceDoor::handOver(path, ui::Application::ownScheme() + "://")) {
    return {nullptr, true};
  }
  complain("other starts will open windows of their own: " + door.error().message);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  app::AppOptions options;
  render::DesktopLauncher desktop;
  foundation::OptionParser parser("corvane");
  options.declare(parser);
  desktop.declareOptions(parser);
  if (auto exitCode = parser.parseCommandLine(argc, argv, [&options] { return options.check(); })) {
    return *exitCode;
  }

  if (!options.headless) {
    if (!system::Device::hasDisplay()) {
      complain("no display found; run with --headless to start without a window");
      return 2;
    }
  }
  if (options.deviceDir) foundation::DeviceDirectory::setRoot(*options.deviceDir);
  if (auto usable = foundation::DeviceDirectory::checkWritable(); !usable) {
    complain(usable.error().message + "; give --device-dir a folder this user can write");
    return 1;
  }
  // Before the door's thread and every other one (see openDisplay).
  desktop.openDisplay(options.headless);
  DoorOutcome door;
  if (!options.headless) {
    door = openDoor();
    if (door.handedOver) {
      desktop.detach();
      std::printf("corvane: the app is open on this device directory; brought it to the front\n");
      return 0;
    }
  }

  if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
    ui::Font::registerFamiliesIn(*fonts);
  }
  // The pixel fonts' families, mapped to installed faces.
  if (auto fonts = render::installBundleFonts(); !fonts) complain(fonts.error().message);
  app::registerAppScenes();
  app::AppDelegate::registerClass();
  // Links to the web go to the desktop's browser when there is one, mail to its mail program;
  // the store's links (the review page) open as the store's web pages.
  system::URLOpener::shared().installDesktopHandlers();
  system::URLOpener::shared().registerWebFallback(shared::ServiceSettings::current().storeScheme);
  ui::Application::shared().setURLHandler(
      [](const std::string& url) { return system::URLOpener::shared().open(url); },
      [](const std::string& url) { return system::URLOpener::shared().canOpen(url); });

  ui::Storyboard storyboard = ui::Storyboard::main();
  const std::string firstScene =
      storyboard.initialSceneIdentifier().value_or(std::string(app::kMainSceneIdentifier));
  if (!storyboard.hasScene(firstScene)) {
    complain("the main screen (" + firstScene + ") is not available in this build");
    return 1;
  }

  ui::ApplicationOptions appOptions;
  appOptions.headless = !desktop.needsWindowHook(options.headless);
  const bool headless = options.headless;
  appOptions.windowReady = [&desktop, headless](ui::Window& window) {
    desktop.attach(window, headless);
  };
  appOptions.idiom = system::DeviceModel::isPad(system::DeviceModel::current())
                         ? ui::DeviceIdiom::pad
                         : ui::DeviceIdiom::phone;
  appOptions.exitAfterSeconds = options.exitAfterSeconds;
  if (options.exitAfterSeconds) {
    // A run with an end runs on virtual time, starting now (or at --now): timers and the
    // launch hold move the clock instead of waiting, so the run ends as soon as its work is
    // done.
    foundation::MainLoop::main().useVirtualClock(
        options.virtualClockStart(foundation::RealClock().now()));
  }

  int status = ui::applicationMain(argc, argv, app::AppDelegate::kClassName, appOptions);
  if (desktop.failed()) status = 1;
  desktop.detach();
  // The screens go while the process is still whole: a screen's station link ends on its own
  // D-Bus thread, which must be done before the libraries' statics are torn down at exit.
  if (auto delegate = ui::Application::shared().delegate()) delegate->setWindow(nullptr);
  // The permission answer may still be on its way; let it finish before the process ends.
  system::NotificationCenter::current().waitUntilIdle();
  door.door.reset();
  return status;
}

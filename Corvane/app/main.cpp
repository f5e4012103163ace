// corvane: the application. Starts through applicationMain with AppDelegate and shows the
// main storyboard's first scene.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Corvane/app/AppScenes.h"
#include "Corvane/shell/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/DesktopLauncher.h"
#include "platform/render/FontMap.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/URLOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace corvane;

constexpr std::string_view kUsage =
    "usage: corvane [--headless] [--device-dir DIR] [--exit-after SECONDS] [--snapshot DIR]\n"
    "               [--scale N] [--help]\n"
    "\n"
    "  --headless            run without a window\n"
    "  --device-dir DIR      keep settings, defaults and the city database in DIR\n"
    "                        (default: $CORVANE_DEVICE_DIR, else ~/.local/share/corvane)\n"
    "  --exit-after SECONDS  stop after SECONDS; a headless run then uses virtual time,\n"
    "                        so it ends at once\n"
    "  --help                show this text\n";
// The window's own options (--snapshot, --scale) are read by the desktop launcher.

struct Options {
  bool headless = false;
  bool help = false;
  std::optional<std::string> deviceDir;
  std::optional<double> exitAfterSeconds;
};

void complain(const std::string& message) {
  std::fprintf(stderr, "corvane: %s\n", message.c_str());
}

std::optional<double> parseSeconds(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

// nullopt after printing the reason when the arguments are wrong.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        complain(std::string(arg) + " needs a value");
        return std::nullopt;
      }
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--device-dir") {
      auto dir = value();
      if (!dir || dir->empty()) return std::nullopt;
      options.deviceDir = std::string(*dir);
    } else if (arg == "--exit-after") {
      auto text = value();
      if (!text) return std::nullopt;
      options.exitAfterSeconds = parseSeconds(*text);
      if (!options.exitAfterSeconds) {
        complain("--exit-after needs a number of seconds, not \"" + std::string(*text) + "\"");
        return std::nullopt;
      }
    } else {
      complain("unknown option \"" + std::string(arg) + "\"");
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  auto desktop = render::DesktopLauncher::fromArguments(argc, argv);
  if (!desktop) complain(desktop.error().message);
  auto options = desktop ? parseOptions(argc, argv) : std::nullopt;
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    std::fputs(render::DesktopLauncher::kUsage, stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage.data(), stdout);
    std::fputs(render::DesktopLauncher::kUsage, stdout);
    return 0;
  }
  if (!options->headless) {
    if (!system::Device::hasDisplay()) {
      complain("no display found; run with --headless to start without a window");
      return 2;
    }
  }
  if (options->deviceDir) foundation::DeviceDirectory::setRoot(*options->deviceDir);

  if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
    ui::Font::registerFamiliesIn(*fonts);
  }
  // The pixel fonts' families, mapped to installed faces.
  if (auto fonts = render::installBundleFonts(); !fonts) complain(fonts.error().message);
  app::registerAppScenes();
  app::AppDelegate::registerClass();
  // Links to the web (the store's review page) go to the desktop's browser when there is one.
  system::URLOpener::shared().installDesktopHandlers();
  ui::Application::shared().setURLHandler(
      [](const std::string& url) { return system::URLOpener::shared().open(url); });

  ui::Storyboard storyboard = ui::Storyboard::main();
  const std::string firstScene =
      storyboard.initialSceneIdentifier().value_or(std::string(app::kMainSceneIdentifier));
  if (!storyboard.hasScene(firstScene)) {
    complain("the main screen (" + firstScene + ") is not available in this build");
    return 1;
  }

  ui::ApplicationOptions appOptions;
  appOptions.headless = !desktop->needsWindowHook(options->headless);
  const bool headless = options->headless;
  appOptions.windowReady = [&desktop, headless](ui::Window& window) {
    desktop->attach(window, headless);
  };
  appOptions.idiom = system::DeviceModel::isPad(system::DeviceModel::current())
                         ? ui::DeviceIdiom::pad
                         : ui::DeviceIdiom::phone;
  appOptions.exitAfterSeconds = options->exitAfterSeconds;
  if (options->exitAfterSeconds) {
    // A run with an end runs on virtual time, starting now: timers and the launch hold move
    // the clock instead of waiting, so the run ends as soon as its work is done.
    auto& clock = foundation::MainLoop::main().useVirtualClock(foundation::RealClock().now());
    app::AppDelegate::setSleep([&clock](double seconds) { clock.set(clock.now() + seconds); });
  }

  int status = ui::applicationMain(argc, argv, app::AppDelegate::kClassName, appOptions);
  if (desktop->failed()) status = 1;
  desktop->detach();
  // The permission answer may still be on its way; let it finish before the process ends.
  system::NotificationCenter::current().waitUntilIdle();
  return status;
}

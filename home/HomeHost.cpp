#include "home/HomeHost.h"

#include <png.h>

#include <ctime>

#include "home/AppLauncher.h"
#include "platform/extensions/ExtensionProcess.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/system/URLOpener.h"

namespace corvane::home {

namespace {

using foundation::Console;
using widgets::WidgetFamily;

constexpr const char* kHomePage = "home";
constexpr const char* kLockPage = "lock";

// The families placed on the home screen on first start.
const std::vector<WidgetFamily> kHomeFamilies = {
    WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge};

foundation::Status writePng(const ui::Bitmap& bitmap, const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, file.c_str(), 0, bitmap.data.data(), bitmap.bytesPerRow,
                               nullptr)) {
    return foundation::makeError(foundation::ErrorKind::Io, "cannot write " + file.string());
  }
  return foundation::ok();
}

std::string timeOfDay(double date) {
  const auto seconds = static_cast<std::time_t>(date);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

// A name from an extension made safe as part of a file name.
std::string fileNamePart(std::string_view text) {
  std::string part;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    part += plain ? c : '_';
  }
  return part;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

}  // namespace

std::vector<std::string> hostPageNames() {
  return {kHomePage, kLockPage};
}

std::shared_ptr<HomeHost> HomeHost::make(Options options) {
  std::shared_ptr<HomeHost> host(new HomeHost(std::move(options)));
  std::weak_ptr<HomeHost> weak = host;
  if (host->options_.page == kLockPage) {
    host->lockScreen_ = LockScreenViewController::make({[weak](const PlacedWidget* widget) {
      if (auto self = weak.lock()) self->openApp(widget);
    }});
    return host;
  }
  host->homeScreen_ =
      HomeScreenViewController::make({[weak](const PlacedWidget* widget) {
                                        if (auto self = weak.lock()) self->openApp(widget);
                                      },
                                      [](const PlacedWidget& widget) {
                                        // Editing a widget's configuration needs the intents
                                        // extension, which comes later.
                                        Console::print("corvane-home: widget " + widget.id + " (" +
                                                       widget.kind + ") cannot be edited yet");
                                      }});
  return host;
}

HomeHost::~HomeHost() {
  stop();
}

std::shared_ptr<ui::ViewController> HomeHost::pageController() const {
  if (lockScreen_) return lockScreen_;
  return homeScreen_;
}

void HomeHost::start() {
  store_ = PlacedWidgetStore::load();
  auto found = extensions::ExtensionBundleInfo::findAll(
      options_.extensionsDir, extensions::ExtensionBundleInfo::kWidgetExtensionPoint);
  if (found.empty()) {
    Console::print("corvane-home: no widget extension in " + options_.extensionsDir.string());
    return;
  }
  extension_ = found.front();
  if (options_.channelFactory) {
    channel_ = options_.channelFactory(*extension_);
  } else {
    channel_ = extensions::ExtensionProcess::make({extensions::RunnerLaunch::defaultRunner(),
                                                   *extension_,
                                                   {"--os-version", options_.osVersion.text()}});
  }
  client_ = std::make_shared<extensions::WidgetExtensionClient>(channel_);
  std::weak_ptr<HomeHost> weak = weak_from_this();
  WidgetScheduler::Options schedulerOptions;
  schedulerOptions.scale = options_.scale;
  // The lock screen draws its widgets in its monochrome rendering.
  if (onLockScreen()) schedulerOptions.renderingMode = widgets::WidgetRenderingMode::vibrant;
  scheduler_ = WidgetScheduler::make(
      client_, schedulerOptions,
      [weak](const PlacedWidget& widget, const extensions::DrawnWidget& picture,
             WidgetScheduler::PictureKind kind) {
        if (auto self = weak.lock()) self->pictureDrawn(widget, picture, kind);
      });
  client_->describe(options_.osVersion,
                    [weak](foundation::Result<extensions::WidgetBundleDescription> bundle) {
                      if (auto self = weak.lock()) self->bundleDescribed(std::move(bundle));
                    });
  reloads_ = std::make_unique<ReloadWatcher>([weak] {
    auto self = weak.lock();
    if (!self) return;
    Console::print("corvane-home: the app asked for new timelines");
    self->scheduler_->reloadAll();
  });
}

void HomeHost::bundleDescribed(foundation::Result<extensions::WidgetBundleDescription> bundle) {
  if (!bundle) {
    Console::print("corvane-home: the widget extension did not describe its widgets: " +
                   bundle.error().message);
    return;
  }
  const char* page = onLockScreen() ? kLockPage : kHomePage;
  if (!store_.hasPage(page)) {
    if (onLockScreen()) {
      store_.placeWidgets(page, extension_->identifier, lockScreenFirstWidgets(*bundle));
    } else {
      store_.placeFirstWidgets(page, extension_->identifier, *bundle, kHomeFamilies);
    }
    if (auto saved = store_.save(); !saved)
      Console::print("corvane-home: " + saved.error().message);
  }
  std::map<std::string, std::string> names;
  for (const auto& widget : bundle->widgets) {
    if (!names.count(widget.kind)) {
      names[widget.kind] =
          widget.displayName.empty() ? extension_->displayName : widget.displayName;
    }
  }
  // Widgets of extensions that are not installed stay placed but are not run.
  std::vector<PlacedWidget> shown;
  for (const auto& widget : store_.widgets(page)) {
    if (widget.extension == extension_->identifier) shown.push_back(widget);
  }
  scheduler_->setWidgets(shown);
  if (!onLockScreen()) {
    homeScreen_->setWidgets(shown, std::move(names));
    return;
  }
  lockScreen_->setWidgets(shown);
  std::weak_ptr<HomeHost> weak = weak_from_this();
  activities_ = std::make_unique<LiveActivityWatcher>(
      bundle->activities, [weak](const std::optional<system::LiveActivity>& activity) {
        if (auto self = weak.lock()) self->activityChanged(activity);
      });
  activities_->poll();
}

void HomeHost::activityChanged(const std::optional<system::LiveActivity>& activity) {
  const std::uint64_t serial = ++activitySerial_;
  if (!activity) {
    lockScreen_->clearActivity();
    return;
  }
  const std::string state = activity->contentState.renderCompact().valueOr(std::string("{}"));
  extensions::WidgetAppearance appearance;
  appearance.scale = options_.scale;
  std::weak_ptr<HomeHost> weak = weak_from_this();
  for (auto presentation :
       {widgets::ActivityPresentation::lockScreen, widgets::ActivityPresentation::compact,
        widgets::ActivityPresentation::expanded}) {
    client_->activity(
        activity->attributesType, state, presentation, appearance,
        [weak, serial, presentation](foundation::Result<extensions::DrawnWidget> picture) {
          auto self = weak.lock();
          // A newer state was asked for meanwhile: its pictures win.
          if (!self || serial != self->activitySerial_) return;
          if (!picture) {
            Console::print("corvane-home: the live activity was not drawn: " +
                           picture.error().message);
            return;
          }
          self->activityDrawn(presentation, *picture);
        });
  }
}

void HomeHost::activityDrawn(widgets::ActivityPresentation presentation,
                             const extensions::DrawnWidget& picture) {
  lockScreen_->showActivity(presentation, picture);
  const std::string name(extensions::activityPresentationName(presentation));
  Console::print("corvane-home: the live activity shows its " + name + " presentation; texts: " +
                 joined(picture.texts, " | ") + "; images: " + joined(picture.images, ", "));
  if (!options_.snapshotDir) return;
  std::error_code ec;
  std::filesystem::create_directories(*options_.snapshotDir, ec);
  const auto file = *options_.snapshotDir / ("activity-" + fileNamePart(name) + ".png");
  if (auto written = writePng(picture.pixels, file); !written) {
    Console::print("corvane-home: " + written.error().message);
  }
}

void HomeHost::pictureDrawn(const PlacedWidget& widget, const extensions::DrawnWidget& picture,
                            WidgetScheduler::PictureKind kind) {
  if (onLockScreen()) {
    lockScreen_->showPicture(widget.id, picture);
  } else {
    homeScreen_->showPicture(widget.id, picture);
  }
  const std::string what = kind == WidgetScheduler::PictureKind::placeholder
                               ? "its placeholder"
                               : "its entry of " + timeOfDay(picture.date);
  Console::print("corvane-home: widget " + widget.id + " (" + widget.kind + ", " +
                 std::string(familyName(widget.family)) + ") shows " + what + "; texts: " +
                 joined(picture.texts, " | ") + "; images: " + joined(picture.images, ", "));
  if (!options_.snapshotDir) return;
  std::error_code ec;
  std::filesystem::create_directories(*options_.snapshotDir, ec);
  const auto file = *options_.snapshotDir /
                    ("widget-" + fileNamePart(widget.id) + "-" + fileNamePart(widget.kind) + "-" +
                     std::string(familyName(widget.family)) + ".png");
  if (auto written = writePng(picture.pixels, file); !written) {
    Console::print("corvane-home: " + written.error().message);
  }
}

void HomeHost::openApp(const PlacedWidget*) {
  if (!system::URLOpener::shared().open(AppLauncher::appURL())) {
    Console::print("corvane-home: the app cannot be opened");
  }
}

void HomeHost::stop() {
  activities_.reset();
  reloads_.reset();
  scheduler_.reset();
  if (auto process = std::dynamic_pointer_cast<extensions::ExtensionProcess>(channel_)) {
    process->stop();
  }
}

}  // namespace corvane::home

#include "home/HomeHost.h"

#include <png.h>

#include <ctime>
#include <utility>

#include "home/AppLauncher.h"
#include "home/PlacePickerViewController.h"
#include "platform/extensions/ExtensionProcess.h"
#include "platform/extensions/IntentsService.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/ViewRenderer.h"
#include "platform/system/URLOpener.h"

namespace corvane::home {

namespace {

using foundation::Console;
using widgets::WidgetFamily;

constexpr const char* kHomePage = "home";
constexpr const char* kLockPage = "lock";
constexpr const char* kTodayPage = "today";
constexpr std::string_view kIntentsExtensionPoint = "intents-service";
constexpr std::string_view kTodayExtensionPoint = "today-widget";
// The Today widget keeps fetching after it loads; its picture is asked for again this often
// while the page is up.
constexpr double kTodayRedrawSeconds = 2;
constexpr std::string_view kIntentDefinition = "intents/DynamicConfiguration.json";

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
  return {kHomePage, kLockPage, kTodayPage};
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
  host->homeScreen_ = HomeScreenViewController::make({[weak](const PlacedWidget* widget) {
                                                        if (auto self = weak.lock())
                                                          self->openApp(widget);
                                                      },
                                                      [weak](const PlacedWidget& widget) {
                                                        if (auto self = weak.lock())
                                                          self->editWidget(widget);
                                                      }});
  host->todayPage_ = TodayPageViewController::make(
      {[weak] {
         auto self = weak.lock();
         if (!self) return;
         self->showTodayMode(self->todayMode_ == ui::WidgetDisplayMode::compact
                                 ? ui::WidgetDisplayMode::expanded
                                 : ui::WidgetDisplayMode::compact);
       },
       [weak](ui::Point point) {
         auto self = weak.lock();
         if (self) self->tapToday(point);
       }});
  return host;
}

void HomeHost::tapToday(ui::Point point) {
  if (!todayClient_) return;
  todayClient_->tap(point, [](foundation::Result<std::vector<std::string>> urls) {
    if (!urls) return;
    for (const auto& url : *urls) {
      Console::print("corvane-home: the Today widget opens " + url);
      if (!system::URLOpener::shared().open(url)) {
        Console::print("corvane-home: the app cannot be opened");
      }
    }
  });
}

HomeHost::~HomeHost() {
  stop();
}

std::shared_ptr<ui::ViewController> HomeHost::pageController() const {
  if (lockScreen_) return lockScreen_;
  if (options_.page == kTodayPage) return todayPage_;
  return homeScreen_;
}

void HomeHost::start() {
  if (options_.page == kTodayPage) return startToday();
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
  startConfigurations();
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
  describeWidgets();
  reloads_ = std::make_unique<ReloadWatcher>([weak] {
    auto self = weak.lock();
    if (!self) return;
    Console::print("corvane-home: the app asked for new timelines");
    self->scheduler_->reloadAll();
  });
}

void HomeHost::describeWidgets() {
  std::weak_ptr<HomeHost> weak = weak_from_this();
  client_->describe(options_.osVersion,
                    [weak](foundation::Result<extensions::WidgetBundleDescription> bundle) {
                      if (auto self = weak.lock()) self->bundleDescribed(std::move(bundle));
                    });
}

void HomeHost::retryLater(void (HomeHost::*attempt)(), const std::string& failure) {
  const double wait = retryDelay_.next();
  Console::print("corvane-home: " + failure + "; asking again in " +
                 std::to_string(static_cast<int>(wait)) + " s");
  std::weak_ptr<HomeHost> weak = weak_from_this();
  retry_ =
      foundation::Timer::scheduled(wait, /*repeats=*/false, [weak, attempt](foundation::Timer&) {
        if (auto self = weak.lock()) ((*self).*attempt)();
      });
}

void HomeHost::bundleDescribed(foundation::Result<extensions::WidgetBundleDescription> bundle) {
  if (!bundle) {
    // The page stays empty until the extension describes its widgets, so it is asked again.
    return retryLater(
        &HomeHost::describeWidgets,
        "the widget extension did not describe its widgets: " + bundle.error().message);
  }
  retryDelay_.reset();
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
  names_ = std::move(names);
  showHomeWidgets();
  if (onLockScreen()) {
    std::weak_ptr<HomeHost> weak = weak_from_this();
    activities_ = std::make_unique<LiveActivityWatcher>(
        bundle->activities, [weak](const std::optional<system::LiveActivity>& activity) {
          if (auto self = weak.lock()) self->activityChanged(activity);
        });
    activities_->poll();
  }
  if (auto pending = std::exchange(pendingEdit_, std::nullopt)) {
    editWidget(pending->first, pending->second);
  }
}

void HomeHost::showHomeWidgets() {
  // Widgets of extensions that are not installed stay placed but are not run.
  const char* page = onLockScreen() ? kLockPage : kHomePage;
  std::vector<PlacedWidget> shown;
  for (const auto& widget : store_.widgets(page)) {
    if (widget.extension == extension_->identifier) shown.push_back(widget);
  }
  if (onLockScreen()) {
    lockScreen_->setWidgets(shown);
  } else if (homeScreen_) {
    homeScreen_->setWidgets(shown, names_);
  }
  // A widget whose configuration changed asks for a new timeline here.
  scheduler_->setWidgets(shown);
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

void HomeHost::startConfigurations() {
  auto found =
      extensions::ExtensionBundleInfo::findAll(options_.extensionsDir, kIntentsExtensionPoint);
  if (found.empty()) return;  // widgets then cannot be edited
  auto definition =
      intents::ConfigurationDefinition::load(extension_->directory / kIntentDefinition);
  if (!definition) {
    Console::print("corvane-home: widgets cannot be edited: " + definition.error().message);
    return;
  }
  if (options_.channelFactory) {
    intentsChannel_ = options_.channelFactory(found.front());
  } else {
    intentsChannel_ = extensions::ExtensionProcess::make(
        {extensions::RunnerLaunch::defaultRunner(), found.front(), {}});
  }
  std::weak_ptr<HomeHost> weak = weak_from_this();
  intents::WidgetConfigurationService::Placement placement;
  placement.configuration = [weak](std::string_view id) -> std::optional<std::string> {
    auto self = weak.lock();
    const PlacedWidget* widget = self ? self->store_.find(id) : nullptr;
    if (!widget) return std::nullopt;
    return widget->configuration;
  };
  placement.store = [weak](std::string_view id, std::string archive) -> foundation::Status {
    auto self = weak.lock();
    if (!self || !self->store_.setConfiguration(id, std::move(archive))) {
      return foundation::makeError(foundation::ErrorKind::NotFound, "no such placed widget");
    }
    return self->store_.save();
  };
  placement.reloadTimeline = [weak](std::string_view) {
    if (auto self = weak.lock()) self->showHomeWidgets();
  };
  configurations_ = std::make_unique<intents::WidgetConfigurationService>(
      std::make_shared<extensions::RemoteOptionsProvider>(intentsChannel_),
      std::move(definition).value(), std::move(placement));
}

void HomeHost::editWidget(const PlacedWidget& widget) {
  if (!configurations_) {
    Console::print("corvane-home: widget " + widget.id + " (" + widget.kind +
                   ") cannot be edited: no intents extension");
    return;
  }
  std::weak_ptr<HomeHost> weak = weak_from_this();
  const std::string id = widget.id;
  const std::string name = names_.count(widget.kind) ? names_.at(widget.kind) : widget.kind;
  configurations_->options(id, [weak, id, name](auto options) {
    auto self = weak.lock();
    if (!self) return;
    if (!options) {
      Console::print("corvane-home: no places for widget " + id + ": " + options.error().message);
      return;
    }
    std::vector<std::string> names;
    for (const auto& option : *options) names.push_back(option.displayString());
    Console::print("corvane-home: widget " + id + " offers the places: " + joined(names, " | "));
    self->presentPlaces(id, name, std::move(options).value());
  });
}

void HomeHost::presentPlaces(const std::string& id, const std::string& widgetName,
                             std::vector<intents::INObject> places) {
  std::weak_ptr<HomeHost> weak = weak_from_this();
  auto picker = PlacePickerViewController::make(widgetName, std::move(places),
                                                [weak, id](const intents::INObject* option) {
                                                  if (auto host = weak.lock())
                                                    host->placeChosen(id, option);
                                                });
  homeScreen_->present(picker, false);
  if (!options_.snapshotDir) return;
  std::error_code ec;
  std::filesystem::create_directories(*options_.snapshotDir, ec);
  const auto file = *options_.snapshotDir / ("edit-widget-" + fileNamePart(id) + ".png");
  if (auto written = render::renderToPng(*picker->view(), file, options_.scale); !written) {
    Console::print("corvane-home: " + written.error().message);
  }
}

void HomeHost::editWidget(const std::string& id, const std::string& place) {
  if (!store_.find(id)) {
    // On a first start the widgets are placed once the extension has described them.
    pendingEdit_ = {id, place};
    return;
  }
  if (!configurations_) {
    Console::print("corvane-home: widget " + id + " cannot be edited: no intents extension");
    return;
  }
  std::weak_ptr<HomeHost> weak = weak_from_this();
  const PlacedWidget* widget = store_.find(id);
  const std::string name = names_.count(widget->kind) ? names_.at(widget->kind) : widget->kind;
  configurations_->options(id, [weak, id, place, name](auto options) {
    auto self = weak.lock();
    if (!self) return;
    if (options) {
      for (const auto& option : *options) {
        if (option.displayString() != place) continue;
        // With --snapshot the sheet a long press shows is kept as a picture, then the place
        // is chosen on it as a tap would.
        if (self->options_.snapshotDir) self->presentPlaces(id, name, *options);
        return self->placeChosen(id, &option);
      }
    }
    Console::print("corvane-home: widget " + id + " offers no place named " + place);
  });
}

void HomeHost::placeChosen(const std::string& id, const intents::INObject* option) {
  if (homeScreen_->presentedViewController()) homeScreen_->dismiss(false);
  if (!option || !configurations_) return;
  Console::print("corvane-home: widget " + id + " now shows " + option->displayString());
  if (auto stored = configurations_->choose(id, *option); !stored) {
    Console::print("corvane-home: widget " + id + " keeps its place: " + stored.error().message);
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

void HomeHost::startToday() {
  auto found =
      extensions::ExtensionBundleInfo::findAll(options_.extensionsDir, kTodayExtensionPoint);
  if (found.empty()) {
    Console::print("corvane-home: no Today widget in " + options_.extensionsDir.string());
    return;
  }
  if (options_.channelFactory) {
    todayChannel_ = options_.channelFactory(found.front());
  } else {
    todayChannel_ = extensions::ExtensionProcess::make(
        {extensions::RunnerLaunch::defaultRunner(), found.front(), {}});
  }
  todayClient_ = std::make_shared<extensions::TodayWidgetClient>(todayChannel_);
  loadToday();
  std::weak_ptr<HomeHost> weak = weak_from_this();
  todayRedraw_ = foundation::Timer::scheduled(kTodayRedrawSeconds, /*repeats=*/true,
                                              [weak](foundation::Timer&) {
                                                if (auto self = weak.lock()) self->drawToday();
                                              });
}

void HomeHost::loadToday() {
  std::weak_ptr<HomeHost> weak = weak_from_this();
  todayClient_->load([weak](foundation::Result<ui::WidgetDisplayMode> largest) {
    auto self = weak.lock();
    if (!self) return;
    if (!largest) {
      return self->retryLater(&HomeHost::loadToday,
                              "the Today widget did not load: " + largest.error().message);
    }
    self->retryDelay_.reset();
    self->todayPage_->setExpandable(*largest == ui::WidgetDisplayMode::expanded);
    self->showTodayMode(ui::WidgetDisplayMode::compact);
  });
}

void HomeHost::showTodayMode(ui::WidgetDisplayMode mode) {
  if (!todayClient_) return;
  std::weak_ptr<HomeHost> weak = weak_from_this();
  const ui::Size maximum{TodayPageViewController::kWidgetWidth,
                         mode == ui::WidgetDisplayMode::expanded
                             ? TodayPageViewController::kMaximumHeight
                             : TodayPageViewController::kCompactHeight};
  todayClient_->displayMode(mode, maximum, [weak, mode](foundation::Result<ui::Size> size) {
    auto self = weak.lock();
    if (!self || !size) return;
    self->todayMode_ = mode;
    self->todayPage_->setDisplayMode(mode == ui::WidgetDisplayMode::expanded, size->height);
    self->drawToday();
  });
}

void HomeHost::drawToday() {
  if (!todayClient_) return;
  std::weak_ptr<HomeHost> weak = weak_from_this();
  const std::string mode(extensions::displayModeName(todayMode_));
  const ui::Size maximum{TodayPageViewController::kWidgetWidth,
                         TodayPageViewController::kMaximumHeight};
  todayClient_->draw(
      options_.scale, maximum, [weak, mode](foundation::Result<extensions::DrawnWidget> drawn) {
        auto self = weak.lock();
        if (!self || !drawn) return;
        self->todayPage_->showPicture(*drawn);
        const std::string line = joined(drawn->texts, " | ");
        if (line != self->todayShown_) {
          self->todayShown_ = line;
          Console::print("corvane-home: the Today widget (" + mode + ") shows " + line);
        }
        if (!self->options_.snapshotDir) return;
        std::error_code ec;
        std::filesystem::create_directories(*self->options_.snapshotDir, ec);
        const auto file = *self->options_.snapshotDir / ("today-" + mode + ".png");
        if (auto written =
                render::renderToPng(*self->todayPage_->view(), file, self->options_.scale);
            !written) {
          Console::print("corvane-home: " + written.error().message);
        }
      });
}

void HomeHost::stop() {
  if (retry_) retry_->invalidate();
  activities_.reset();
  if (todayRedraw_) todayRedraw_->invalidate();
  todayRedraw_.reset();
  if (auto process = std::dynamic_pointer_cast<extensions::ExtensionProcess>(todayChannel_)) {
    process->stop();
  }
  reloads_.reset();
  scheduler_.reset();
  configurations_.reset();
  for (const auto& channel : {channel_, intentsChannel_}) {
    if (auto process = std::dynamic_pointer_cast<extensions::ExtensionProcess>(channel)) {
      process->stop();
    }
  }
}

}  // namespace corvane::home

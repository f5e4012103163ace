/*
 * Connects placed widgets to the intents extension for editing. start opens the extension's
 * channel and builds a configuration service whose placement callbacks read and write
 * configurations through the store and call configurationChanged on a timeline reload; without the
 * extension or a readable definition configurations_ stays empty and each edit prints a line.
 * edit(widget) fetches the options and presents a picker; edit(id, place) picks an option by its
 * display string, held in pending_ until widgetsPlaced. Both end in placeChosen, which dismisses
 * the sheet and stores the choice.
 */
#include "home/WidgetEditing.h"

#include "home/PlacePickerViewController.h"
#include "platform/extensions/IntentsService.h"
#include "platform/foundation/Console.h"

namespace corvane::home {

namespace {

using foundation::Console;

constexpr std::string_view kIntentsExtensionPoint = "intents-service";
constexpr std::string_view kIntentDefinition = "intents/DynamicConfiguration.json";

}  // namespace

std::shared_ptr<WidgetEditing> WidgetEditing::make(PlacedWidgetStore& store,
                                                   const std::map<std::string, std::string>& names,
                                                   std::weak_ptr<ui::ViewController> presenter,
                                                   std::shared_ptr<HostSnapshots> snapshots,
                                                   std::function<void()> configurationChanged) {
  return std::shared_ptr<WidgetEditing>(new WidgetEditing(
      store, names, std::move(presenter), std::move(snapshots), std::move(configurationChanged)));
}

void WidgetEditing::start(const HostEnvironment& environment,
                          const extensions::ExtensionBundleInfo& widgetExtension) {
  extensionName_ = widgetExtension.displayName;
  auto intents = environment.findExtension(kIntentsExtensionPoint);
  if (!intents) return;  // widgets then cannot be edited
  auto definition =
      intents::ConfigurationDefinition::load(widgetExtension.directory / kIntentDefinition);
  if (!definition) {
    Console::print("corvane-home: widgets cannot be edited: " + definition.error().message);
    return;
  }
  channel_ = environment.openChannel(*intents);
  // The callbacks hold the editor weakly, so one made after it is gone finds no widget and stores
  // nothing.
  std::weak_ptr<WidgetEditing> weak = weak_from_this();
  intents::WidgetConfigurationService::Placement placement;
  // nullopt for an id the store does not hold, so an unknown widget stays apart from one with
  // stored text.
  placement.configuration = [weak](std::string_view id) -> std::optional<std::string> {
    auto self = weak.lock();
    const PlacedWidget* widget = self ? self->store_.find(id) : nullptr;
    if (!widget) return std::nullopt;
    return widget->configuration;
  };
  placement.store = [weak](std::string_view id, std::string archive) -> foundation::Status {
    auto self = weak.lock();
    if (!self)
      return foundation::makeError(foundation::ErrorKind::NotFound, "no such placed widget");
    // Writes go through the store, so the file changes under its lock, and NotFound comes back for
    // an id no longer placed.
    return self->store_.setConfiguration(id, std::move(archive));
  };
  // The widget id is ignored: any timeline reload makes the page ask again.
  placement.reloadTimeline = [weak](std::string_view) {
    if (auto self = weak.lock()) self->configurationChanged_();
  };
  configurations_ = std::make_unique<intents::WidgetConfigurationService>(
      std::make_shared<extensions::RemoteOptionsProvider>(channel_), std::move(definition).value(),
      std::move(placement));
}

void WidgetEditing::stop() {
  // The service goes before the channel closes, since its options provider was made on that
  // channel.
  configurations_.reset();
  HostEnvironment::closeChannel(channel_);
}

std::string WidgetEditing::nameOf(const PlacedWidget& widget) const {
  const auto name = names_.find(widget.kind);
  // A kind missing from names_ falls back to the extension's display name, set in start.
  return name != names_.end() ? name->second : extensionName_;
}

void WidgetEditing::edit(const PlacedWidget& widget) {
  if (!configurations_) {
    Console::print("corvane-home: widget " + widget.id + " (" + widget.kind +
                   ") cannot be edited: no intents extension");
    return;
  }
  std::weak_ptr<WidgetEditing> weak = weak_from_this();
  // Copied into the closure, which runs once the options arrive, when `widget` may no longer name
  // the same entry.
  const std::string id = widget.id;
  const std::string name = nameOf(widget);
  configurations_->options(id, [weak, id, name](auto options) {
    auto self = weak.lock();
    if (!self) return;
    if (!options) {
      Console::print("corvane-home: no places for widget " + id + ": " + options.error().message);
      return;
    }
    std::vector<std::string> names;
    for (const auto& option : *options) names.push_back(option.displayString());
    Console::print("corvane-home: widget " + id +
                   " offers the places: " + HostSnapshots::joined(names, " | "));
    self->presentPlaces(id, name, std::move(options).value());
  });
}

void WidgetEditing::edit(const std::string& id, const std::string& place) {
  if (!placed_) {
    // The widgets are placed, and their names known, once the extension has described them.
    pending_ = {id, place};
    return;
  }
  const PlacedWidget* widget = store_.find(id);
  if (!widget) {
    Console::print("corvane-home: widget " + id + " cannot be edited: no widget has that id");
    return;
  }
  if (!configurations_) {
    Console::print("corvane-home: widget " + id + " cannot be edited: no intents extension");
    return;
  }
  std::weak_ptr<WidgetEditing> weak = weak_from_this();
  const std::string name = nameOf(*widget);
  configurations_->options(id, [weak, id, place, name](auto options) {
    auto self = weak.lock();
    if (!self) return;
    if (options) {
      for (const auto& option : *options) {
        // Matching is by exact display string; the first option with that name is chosen.
        if (option.displayString() != place) continue;
        // With snapshots the sheet a long press shows is kept as a picture, then the place
        // is chosen on it as a tap would.
        if (self->snapshots_->keepsPictures()) self->presentPlaces(id, name, *options);
        // placeChosen dismisses the sheet just presented before storing, so the sheet is kept as a
        // picture and does not stay on screen.
        return self->placeChosen(id, &option);
      }
    }
    // Reached both when the options fail to arrive and when none has that name.
    Console::print("corvane-home: widget " + id + " offers no place named " + place);
  });
}

void WidgetEditing::widgetsPlaced() {
  placed_ = true;
  // std::exchange clears pending_ before the edit runs, so the edit it starts is not left pending
  // as well.
  if (auto pending = std::exchange(pending_, std::nullopt)) edit(pending->first, pending->second);
}

void WidgetEditing::presentPlaces(const std::string& id, const std::string& widgetName,
                                  std::vector<intents::INObject> places) {
  auto presenter = presenter_.lock();
  // Without a live presenter no sheet appears, and nothing is chosen.
  if (!presenter) return;
  std::weak_ptr<WidgetEditing> weak = weak_from_this();
  auto picker = PlacePickerViewController::make(widgetName, std::move(places),
                                                [weak, id](const intents::INObject* option) {
                                                  if (auto self = weak.lock())
                                                    self->placeChosen(id, option);
                                                });
  presenter->present(picker, false);
  snapshots_->sheetShown(id, *picker->view());
}

void WidgetEditing::placeChosen(const std::string& id, const intents::INObject* option) {
  // Whatever the presenter shows is dismissed, on a choice and on a null option alike.
  if (auto presenter = presenter_.lock(); presenter && presenter->presentedViewController()) {
    presenter->dismiss(false);
  }
  // A null option means nothing was chosen: the sheet goes but the configuration stays.
  if (!option || !configurations_) return;
  Console::print("corvane-home: widget " + id + " now shows " + option->displayString());
  // A failed choose leaves the widget's place as it was and only prints why.
  if (auto stored = configurations_->choose(id, *option); !stored) {
    Console::print("corvane-home: widget " + id + " keeps its place: " + stored.error().message);
  }
}

}  // namespace corvane::home

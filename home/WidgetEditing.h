#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "home/HostEnvironment.h"
#include "home/HostSnapshots.h"
#include "home/PlacedWidgetStore.h"
#include "platform/intents/WidgetConfigurationService.h"
#include "platform/ui/ViewController.h"

namespace corvane::home {

// Editing placed widgets: a long press asks the intents extension (in a process of its own)
// for the places a widget can show and presents them in a sheet over `presenter`; the place
// chosen goes into the widget's configuration in the store, which is saved, and
// `configurationChanged` runs so the page asks the widget for a new timeline.
//
// `store` and `names` (widget names by kind, for the sheet's subtitle) belong to the page that
// owns this and outlive it. Without an intents extension, or before start(), a widget cannot
// be edited (one line says so). Main thread.
class WidgetEditing : public std::enable_shared_from_this<WidgetEditing> {
 public:
  static std::shared_ptr<WidgetEditing> make(PlacedWidgetStore& store,
                                             const std::map<std::string, std::string>& names,
                                             std::weak_ptr<ui::ViewController> presenter,
                                             std::shared_ptr<HostSnapshots> snapshots,
                                             std::function<void()> configurationChanged);

  // Finds the intents extension; the configuration's definition is in the bundle of
  // `widgetExtension`, whose widgets are edited.
  void start(const HostEnvironment& environment,
             const extensions::ExtensionBundleInfo& widgetExtension);
  // Ends the intents extension's process.
  void stop();

  // A long press on `widget`: the sheet of places.
  void edit(const PlacedWidget& widget);
  // Chooses the option named `place` for widget `id`, as the sheet would (with snapshots the
  // sheet is shown and kept as a picture first). Asked before widgetsPlaced(), the edit is
  // done then, once the widgets and their names are known.
  void edit(const std::string& id, const std::string& place);
  // The page's widgets are placed: an edit asked for before runs now.
  void widgetsPlaced();

 private:
  WidgetEditing(PlacedWidgetStore& store, const std::map<std::string, std::string>& names,
                std::weak_ptr<ui::ViewController> presenter,
                std::shared_ptr<HostSnapshots> snapshots,
                std::function<void()> configurationChanged)
      : store_(store),
        names_(names),
        presenter_(std::move(presenter)),
        snapshots_(std::move(snapshots)),
        configurationChanged_(std::move(configurationChanged)) {}
  // The widget's display name; the extension's for a kind it no longer offers.
  std::string nameOf(const PlacedWidget& widget) const;
  // Shows the sheet of places for widget `id` (and keeps it as a picture).
  void presentPlaces(const std::string& id, const std::string& widgetName,
                     std::vector<intents::INObject> places);
  void placeChosen(const std::string& id, const intents::INObject* option);

  PlacedWidgetStore& store_;
  const std::map<std::string, std::string>& names_;
  std::weak_ptr<ui::ViewController> presenter_;
  std::shared_ptr<HostSnapshots> snapshots_;
  std::function<void()> configurationChanged_;
  std::shared_ptr<extensions::ExtensionChannel> channel_;
  std::unique_ptr<intents::WidgetConfigurationService> configurations_;
  std::string extensionName_;
  bool placed_ = false;
  // An edit asked for before the widgets were placed: widget id and place.
  std::optional<std::pair<std::string, std::string>> pending_;
};

}  // namespace corvane::home

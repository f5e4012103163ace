#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/intents/ConfigurationOptionsProvider.h"

namespace corvane::intents {

// What an intent definition of an extension's bundle (intents/<name>.json) tells the system
// about a widget's configuration: the intent's archived class and its one parameter with
// dynamic options and that parameter's object class.
struct ConfigurationDefinition {
  std::string intentClass;     // "DynamicConfigurationIntent"
  std::string parameter;       // "place"
  std::string parameterClass;  // "Place"

  // Reads a definition file; Parse or InvalidInput when it names no such parameter.
  static foundation::Result<ConfigurationDefinition> load(const std::filesystem::path& file);
};

// The system's side of editing a placed widget. It asks the intents extension for the options
// of the configuration's parameter, stores the option the user chose in the widget's
// configuration (the intent archived with secure coding, its other parameters kept) and asks
// for the widget's timeline again, so the widget redraws for its new configuration.
//
// Where configurations live and how a timeline is asked for belong to the widget host; it
// hands them in as `Placement`. Main thread.
class WidgetConfigurationService {
 public:
  struct Placement {
    // The archived configuration of a placed widget ("" when none); nullopt for an unknown
    // widget.
    std::function<std::optional<std::string>(std::string_view widget)> configuration;
    std::function<foundation::Status(std::string_view widget, std::string archive)> store;
    std::function<void(std::string_view widget)> reloadTimeline;
  };

  WidgetConfigurationService(std::shared_ptr<ConfigurationOptionsProvider> provider,
                             ConfigurationDefinition definition, Placement placement);

  // The options for `widget`'s parameter. NotFound for an unknown widget (completed later,
  // on the main loop, like every answer).
  void options(std::string_view widget, ConfigurationOptionsProvider::OptionsCompletion done);

  // Stores `chosen` as the widget's parameter and reloads the widget's timeline. NotFound for
  // an unknown widget; a store failure is returned and nothing is reloaded.
  foundation::Status choose(std::string_view widget, const INObject& chosen);

  // `archive` (an archived configuration, "" or damaged text counting as a fresh one) with
  // `chosen` as the definition's parameter, archived as the parameter's class.
  static foundation::Result<std::string> withParameter(std::string_view archive,
                                                       const ConfigurationDefinition& definition,
                                                       const INObject& chosen);

 private:
  std::shared_ptr<ConfigurationOptionsProvider> provider_;
  ConfigurationDefinition definition_;
  Placement placement_;
};

}  // namespace corvane::intents

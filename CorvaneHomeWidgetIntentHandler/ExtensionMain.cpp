// The extension's main entry. The plug-in's one exported entry hands startExtension() to the
// process that runs the extension.

#include "CorvaneHomeWidgetIntentHandler/ExtensionMain.h"

#include "CorvaneHomeWidgetIntentHandler/ExtensionBundle.h"
#include "CorvaneHomeWidgetIntentHandler/IntentHandler.h"

namespace corvane::intents {
namespace {

// The system's way into the handler: the archived configuration becomes the extension's own
// intent, the principal object names its handler for it, and the places come back as plain
// objects.
class PrincipalOptionsProvider final : public ConfigurationOptionsProvider {
 public:
  void provideOptions(std::string_view intentArchive, std::string_view parameter,
                      OptionsCompletion completion) override {
    const auto intent = DynamicConfigurationIntent::unarchive(intentArchive);
    auto object = std::static_pointer_cast<INExtension>(principal_->handler(intent));
    auto handling = std::dynamic_pointer_cast<DynamicConfigurationIntentHandling>(object);
    if (!handling || parameter != DynamicConfigurationIntent::kPlaceParameter) {
      completion(std::vector<INObject>{});
      return;
    }
    handling->providePlaceOptionsCollection(
        intent, [completion = std::move(completion)](
                    std::optional<DynamicConfigurationIntentHandling::PlaceCollection> places,
                    std::optional<foundation::Error> error) {
          if (error) {
            completion(*error);
            return;
          }
          std::vector<INObject> options;
          if (places) options.assign(places->allItems().begin(), places->allItems().end());
          completion(std::move(options));
        });
  }

 private:
  std::shared_ptr<IntentHandler> principal_ = IntentHandler::make();
};

}  // namespace

std::shared_ptr<ConfigurationOptionsProvider> startExtension() {
  useExtensionBundle();
  return std::make_shared<PrincipalOptionsProvider>();
}

}  // namespace corvane::intents

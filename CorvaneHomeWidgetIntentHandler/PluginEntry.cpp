// The plug-in's one exported entry: the system's process asks the handler for a widget
// configuration's options through the "intents" service.

#include "CorvaneHomeWidgetIntentHandler/ExtensionMain.h"
#include "platform/extensions/ExtensionEntry.h"
#include "platform/extensions/IntentsService.h"

namespace {

void offerServices(corvane::extensions::ExtensionRegistry& registry) {
  registry.offer(
      std::make_shared<corvane::extensions::IntentsService>(corvane::intents::startExtension()));
}

}  // namespace

CORVANE_EXTENSION(offerServices);

// The plug-in's one exported entry: the notification centre's process gets the widget's
// screen through the "today" service.

#include "CorvaneWidget/TodayScene.h"
#include "platform/extensions/ExtensionEntry.h"
#include "platform/extensions/TodayWidgetService.h"

namespace {

void offerServices(corvane::extensions::ExtensionRegistry& registry) {
  registry.offer(std::make_shared<corvane::extensions::TodayWidgetService>([] {
    return corvane::today::makeTodayScene({corvane::today::makeTodayHttpClient(), {}, {}});
  }));
}

}  // namespace

CORVANE_EXTENSION(offerServices);

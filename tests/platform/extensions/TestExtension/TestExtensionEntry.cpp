// The test extension's entry, and what the tests ask it about the process it runs in.

#include "platform/extensions/ExtensionEntry.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/platform/extensions/TestExtension/TestWidgetBundle.h"

CORVANE_WIDGET_EXTENSION(std::make_unique<corvane::testextension::TestWidgetBundle>());

// The addresses of singletons as the plug-in sees them: the same as the process's own when
// the plug-in uses the runner's platform libraries, not copies of its own.
extern "C" __attribute__((visibility("default"))) void corvane_test_extension_singletons(
    const void** mainLoop, const void** bundle, const void** widgetCenter) {
  *mainLoop = &corvane::foundation::MainLoop::main();
  *bundle = &corvane::foundation::Bundle::main();
  *widgetCenter = &corvane::widgets::WidgetCenter::shared();
}

#pragma once

// What a plug-in includes to become an extension. A plug-in is a shared object with one
// exported symbol, `corvane_extension_entry`, made by one of the macros below in one of its
// source files:
//
//   // A widget extension: the expression makes its bundle (a unique_ptr or shared_ptr).
//   CORVANE_WIDGET_EXTENSION(std::make_unique<MyWidgetBundle>());
//
//   // Any extension: a function that offers its services.
//   void offerServices(corvane::extensions::ExtensionRegistry& registry) { ... }
//   CORVANE_EXTENSION(offerServices);
//
// The runner process makes the extension's bundle the process's own (its info values, tables
// and standard defaults), loads the plug-in, checks the entry's interface version and calls
// its registration on the main thread, once, before it answers the host. The plug-in does not
// link the platform libraries: it uses the runner's, so the process holds one copy of each
// singleton (main loop, bundle, defaults, fonts...).

#include <memory>

#include "platform/extensions/ExtensionRegistry.h"
#include "platform/widgets/WidgetBundle.h"

namespace corvane::extensions {

// Changes whenever the entry or the registry changes in a way an older plug-in would misread.
inline constexpr int kExtensionInterfaceVersion = 1;

struct ExtensionEntryPoint {
  int interfaceVersion;
  void (*registerServices)(ExtensionRegistry& registry);
};

inline constexpr const char* kExtensionEntrySymbol = "corvane_extension_entry";

}  // namespace corvane::extensions

#define CORVANE_EXTENSION(registerFunction)                                  \
  extern "C" __attribute__((visibility("default")))                          \
  const ::corvane::extensions::ExtensionEntryPoint corvane_extension_entry { \
    ::corvane::extensions::kExtensionInterfaceVersion, (registerFunction)    \
  }

#define CORVANE_WIDGET_EXTENSION(makeBundle)                                  \
  CORVANE_EXTENSION([](::corvane::extensions::ExtensionRegistry& registry) {  \
    registry.offerWidgetBundle(                                               \
        std::shared_ptr<const ::corvane::widgets::WidgetBundle>(makeBundle)); \
  })

#include "platform/extensions/Plugin.h"

#include <dlfcn.h>

#include <string>

#include "platform/extensions/ExtensionEntry.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;

foundation::Result<std::unique_ptr<Plugin>> Plugin::load(const std::filesystem::path& library) {
  // RTLD_NOW: a plug-in that needs a symbol this process lacks fails here, not mid-request.
  // RTLD_LOCAL: the plug-in's own code (its copy of the shared deliverable code) stays its own.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    return makeError(ErrorKind::Unavailable,
                     std::string("cannot load the plug-in: ") + (reason ? reason : "unknown"));
  }
  const auto* entry =
      static_cast<const ExtensionEntryPoint*>(::dlsym(handle, kExtensionEntrySymbol));
  if (!entry || !entry->registerServices) {
    ::dlclose(handle);
    return makeError(ErrorKind::NotFound,
                     library.filename().string() + " exports no extension entry");
  }
  if (entry->interfaceVersion != kExtensionInterfaceVersion) {
    ::dlclose(handle);
    return makeError(ErrorKind::InvalidInput,
                     library.filename().string() + " was built for extension interface " +
                         std::to_string(entry->interfaceVersion) + ", this runner has " +
                         std::to_string(kExtensionInterfaceVersion));
  }
  return std::unique_ptr<Plugin>(new Plugin(handle, entry->registerServices));
}

void Plugin::registerServices(ExtensionRegistry& registry) const {
  register_(registry);
}

void* Plugin::symbol(const char* name) const {
  return ::dlsym(handle_, name);
}

}  // namespace corvane::extensions

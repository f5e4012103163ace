#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/Result.h"
#include "platform/extensions/ExtensionRegistry.h"

namespace corvane::extensions {

// A plug-in loaded into this process (dlopen). The process must be linked as the runner is
// (the platform libraries whole, their symbols exported), since the plug-in resolves its
// platform calls against them. A plug-in stays loaded for the life of the process: the
// services it registered run its code. Main thread.
class Plugin {
 public:
  // Loads `library` and checks its entry. Unavailable when it does not load (its missing
  // symbols are named), NotFound when it exports no entry, InvalidInput when the entry was
  // built for another interface version.
  static foundation::Result<std::unique_ptr<Plugin>> load(const std::filesystem::path& library);

  // Runs the plug-in's registration into `registry`.
  void registerServices(ExtensionRegistry& registry) const;
  // The address of a symbol the plug-in exports (tests); nullptr when there is none.
  void* symbol(const char* name) const;

 private:
  Plugin(void* handle, void (*registration)(ExtensionRegistry&))
      : handle_(handle), register_(registration) {}
  void* handle_;
  void (*register_)(ExtensionRegistry&);
};

}  // namespace corvane::extensions

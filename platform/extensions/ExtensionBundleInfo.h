#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::extensions {

// An installed extension: a directory that is the extension's own bundle (its Info.json,
// localisation tables and resources) and holds its plug-in, "<executable>.so". Info.json names
// the plug-in and the kind of host that uses it (the extension point):
//
//   {"CFBundleIdentifier": "com.corvane.app.CorvaneHomeWidgetExtension",
//    "CFBundleDisplayName": "Corvane",
//    "CFBundleExecutable": "CorvaneHomeWidgetExtension",
//    "NSExtension": {"NSExtensionPointIdentifier": "widget-extension"}}
//
// The executable is a plain file name inside the directory. A value type.
struct ExtensionBundleInfo {
  std::filesystem::path directory;
  std::string identifier;
  std::string displayName;
  std::string point;  // kWidgetExtensionPoint; the Today widget and the intents have theirs
  std::filesystem::path library;

  static constexpr std::string_view kWidgetExtensionPoint = "widget-extension";

  // Reads `directory`/Info.json. InvalidInput when a value is missing or the library name
  // leaves the directory; NotFound when there is no Info.json or no library file.
  static foundation::Result<ExtensionBundleInfo> read(const std::filesystem::path& directory);
  // The extensions of `point` in the folder `extensionsDir` (its subfolders, by name);
  // folders that do not read are skipped.
  static std::vector<ExtensionBundleInfo> findAll(const std::filesystem::path& extensionsDir,
                                                  std::string_view point);
  // $CORVANE_EXTENSIONS_DIR, else "Extensions" next to the running program.
  static std::filesystem::path defaultDirectory();
};

}  // namespace corvane::extensions

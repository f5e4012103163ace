/*
 * Reads an extension's Info.json into an ExtensionBundleInfo, checking that its required values
 * are present and that the plug-in file sits inside the bundle. It also scans a folder for the
 * bundles of one extension point. findAll calls read on every subfolder and drops the ones that
 * fail, so one broken bundle does not hide the others.
 */
#include "platform/extensions/ExtensionBundleInfo.h"

#include <algorithm>
#include <cstdlib>

#include "platform/extensions/ExtensionMessage.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::extensions {

namespace fs = std::filesystem;
using foundation::ErrorKind;
using foundation::makeError;

foundation::Result<ExtensionBundleInfo> ExtensionBundleInfo::read(const fs::path& directory) {
  auto bytes = foundation::DeviceDirectory::readFile(directory / "Info.json");
  if (!bytes) return makeError(ErrorKind::NotFound, "no Info.json in " + directory.string());
  const json::Value info = json::parse(*bytes);
  if (!info.isObject()) {
    return makeError(ErrorKind::InvalidInput,
                     "Info.json of " + directory.string() + " is not a JSON object");
  }
  ExtensionBundleInfo bundle;
  bundle.directory = directory;
  bundle.identifier = textAt(info, "CFBundleIdentifier");
  bundle.displayName = textAt(info, "CFBundleDisplayName");
  bundle.point = textAt(info["NSExtension"], "NSExtensionPointIdentifier");
  const std::string executable = textAt(info, "CFBundleExecutable");
  // textAt returns "" for absent or non-text values, so an empty string here means the value is
  // missing.
  if (bundle.identifier.empty() || bundle.point.empty() || executable.empty()) {
    return makeError(ErrorKind::InvalidInput,
                     "Info.json of " + directory.string() +
                         " lacks the bundle identifier, the extension point or the executable");
  }
  // The host runs this code: it must be the bundle's own file, not a path elsewhere.
  if (executable.find('/') != std::string::npos || executable == "." || executable == "..") {
    return makeError(ErrorKind::InvalidInput, "the executable of " + directory.string() +
                                                  " is not a file name in its bundle");
  }
  // A bundle whose executable is "Widget" must hold "Widget.so" directly in its directory.
  bundle.library = directory / (executable + ".so");
  std::error_code ec;
  // Errors while checking count as no file, because ec takes them instead of an exception.
  if (!fs::is_regular_file(bundle.library, ec)) {
    return makeError(ErrorKind::NotFound, "no plug-in " + bundle.library.string());
  }
  return bundle;
}

std::vector<ExtensionBundleInfo> ExtensionBundleInfo::findAll(const fs::path& extensionsDir,
                                                              std::string_view point) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // A missing or unreadable extensionsDir sets ec and yields no entries, so the result is empty
  // rather than an exception.
  for (const auto& entry : fs::directory_iterator(extensionsDir, ec)) {
    if (entry.is_directory(ec)) folders.push_back(entry.path());
  }
  // Sorting by path gives an order that does not depend on how the file system lists entries.
  std::sort(folders.begin(), folders.end());
  std::vector<ExtensionBundleInfo> found;
  for (const auto& folder : folders) {
    auto bundle = read(folder);
    if (bundle && bundle->point == point) found.push_back(std::move(bundle).value());
  }
  return found;
}

fs::path ExtensionBundleInfo::defaultDirectory() {
  if (const char* dir = std::getenv("CORVANE_EXTENSIONS_DIR"); dir && *dir) return fs::path(dir);
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  // Without /proc/self/exe, the relative "Extensions" resolves against the current directory.
  return ec ? fs::path("Extensions") : exe.parent_path() / "Extensions";
}

}  // namespace corvane::extensions

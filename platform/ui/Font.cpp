/*
 * Holds one process-wide, mutex-guarded map from family name to font file and builds Font values
 * against it. The system constructors never consult the map, while named succeeds only for a
 * registered family and namedOrSystem falls back to the system font. Directory scans register each
 * .ttf or .otf file under its stem, so a stem seen again replaces the earlier file. Every query
 * locks the same mutex, and resetRegistryForTesting empties the map.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace corvane::ui {
namespace {

struct FontRegistry {
  std::mutex mutex;
  std::map<std::string, std::filesystem::path, std::less<>> families;
};

FontRegistry& fontRegistry() {
  static FontRegistry r;
  return r;
}

}  // namespace

Font Font::system(double pointSize) {
  // The system font carries the reserved family name with the system flag set; only boldSystem
  // also sets bold.
  return Font(std::string(kSystemFamily), pointSize, true, false);
}

Font Font::boldSystem(double pointSize) {
  return Font(std::string(kSystemFamily), pointSize, true, true);
}

std::optional<Font> Font::named(std::string_view family, double pointSize) {
  if (!isRegistered(family)) return std::nullopt;
  // A named font is never flagged as system or bold, whatever its family's file holds.
  return Font(std::string(family), pointSize, false, false);
}

Font Font::namedOrSystem(std::string_view family, double pointSize) {
  return named(family, pointSize).value_or(system(pointSize));
}

void Font::registerFamily(std::string family, std::filesystem::path file) {
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  r.families[std::move(family)] = std::move(file);
}

std::vector<std::string> Font::registerFamiliesIn(const std::filesystem::path& dir) {
  std::vector<std::string> added;
  std::error_code ec;
  // The error code makes a missing or unreadable directory yield no entries and an empty result
  // instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    auto ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The extension is lowercased first, so "Face.TTF" registers as "Face"; directories and other
    // non-regular entries are skipped.
    if (!entry.is_regular_file(ec) || (ext != ".ttf" && ext != ".otf")) continue;
    added.push_back(entry.path().stem().string());
    registerFamily(added.back(), entry.path());
  }
  std::sort(added.begin(), added.end());
  return added;
}

std::vector<std::string> Font::registerBundleFonts(const std::filesystem::path& bundleDir) {
  std::vector<std::string> added;
  std::error_code ec;
  // The loop stops at the first iteration error, keeping whatever families were already
  // registered.
  for (std::filesystem::recursive_directory_iterator it(bundleDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Each subdirectory at any depth is scanned by registerFamiliesIn; the files directly in
    // bundleDir are not visited here, hence the separate call after the loop.
    if (!it->is_directory(ec)) continue;
    auto families = registerFamiliesIn(it->path());
    added.insert(added.end(), families.begin(), families.end());
  }
  auto top = registerFamiliesIn(bundleDir);
  added.insert(added.end(), top.begin(), top.end());
  // The result may list a family twice when files with the same stem sit in several directories;
  // the registry keeps the last one scanned.
  std::sort(added.begin(), added.end());
  return added;
}

bool Font::isRegistered(std::string_view family) {
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  return r.families.find(family) != r.families.end();
}

std::optional<std::filesystem::path> Font::fileFor(std::string_view family) {
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.families.find(family);
  // A family registered without a file has an empty path and reports nullopt here, though
  // isRegistered is true.
  if (it == r.families.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Font::registeredFamilies() {
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  // The map is ordered by name, so the list comes back sorted.
  for (const auto& [name, file] : r.families) names.push_back(name);
  return names;
}

void Font::resetRegistryForTesting() {
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  r.families.clear();
}

Font Font::withSize(double pointSize) const {
  Font copy = *this;
  copy.size_ = pointSize;
  return copy;
}

}  // namespace corvane::ui

#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Value.h"

namespace corvane::foundation {

// The running deliverable's bundle: its information values, its resources and its
// localisation tables.
//
// Resources live in one directory: $CORVANE_RESOURCES_DIR, else `../share/corvane/resources`
// next to the executable, else the source tree's `resources/` (development builds).
//
// A deliverable with a bundle of its own (an extension, in the process that runs it) names
// its bundle directory at start (`setMainBundleDirectory`, relative to the resources
// directory, e.g. "extensions/CorvaneHomeWidgetExtension"). Its info values and localisation
// tables then come from that directory alone, and resources are looked up there first, then
// in the resources directory, which holds what every bundle carries alike (fonts, images).
// Without one, the resources directory is the bundle directory.
//
// Information values come from `Info.json` in the bundle directory; without a bundle
// directory of its own, they are overlaid by `info/<bundle id>.json` when that file exists.
// The bundle id is set once by the program at start (`setMainIdentifier`), "com.corvane.app"
// by default; "CFBundleIdentifier" always reads as that id.
//
// Localisation tables are `localization/<name>.json` of the bundle directory (one JSON
// object of key -> text) for "en", "zh-Hans" and "zh-Hant". A missing key gives the key
// itself.
//
// The preferred localisation comes from the environment (CORVANE_LOCALIZATION taken
// verbatim, else LANGUAGE / LC_ALL / LC_MESSAGES / LANG mapped to "en", "zh-Hans" or
// "zh-Hant"; anything else is "en"). Tests set it to any identifier, such as "zh-Hans-US".
//
// Thread-safe. Tables are read once, on first use, and kept.
class Bundle {
 public:
  static constexpr std::string_view kDefaultIdentifier = "com.corvane.app";

  // The process's bundle.
  static Bundle& main();
  // Sets the running deliverable's bundle id (programs call it once at start).
  static void setMainIdentifier(std::string bundleId);
  // Sets the running deliverable's own bundle directory (see above); an empty path makes the
  // resources directory the bundle again. Programs call it once at start, before any lookup.
  static void setMainBundleDirectory(std::filesystem::path directory);

  std::string bundleIdentifier() const;

  // The information value of `key` when it is a string; nullopt when absent or not text.
  std::optional<std::string> infoString(std::string_view key) const;
  // An information value of any kind (null when absent).
  json::Value infoValue(std::string_view key) const;
  // The URL schemes the deliverable answers to ("CFBundleURLTypes"/"CFBundleURLSchemes").
  std::vector<std::string> urlSchemes() const;

  // The directory of the resources every bundle shares.
  std::filesystem::path resourceDirectory() const;
  // The directory of this bundle's own info values, tables and resources.
  std::filesystem::path bundleDirectory() const;
  // `<bundle>/<name>.<ext>` (or `<name>` when `ext` is empty) when that file exists, else the
  // same under the resources directory. Names holding ".." path parts are refused (nullopt).
  std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                       std::string_view ext) const;

  // The localisations the bundle carries: "en", "zh-Hans", "zh-Hant".
  std::vector<std::string> localizations() const;
  // The first entry is the localisation in use (see above); "en" follows as the fallback.
  std::vector<std::string> preferredLocalizations() const;
  // The translation of `key` in the table of the localisation in use; the key when missing.
  std::string localizedString(std::string_view key) const;
  // The same for a given localisation identifier (matched to the nearest table).
  std::string localizedString(std::string_view key, std::string_view localization) const;

  // The table name ("en", "zh-Hans", "zh-Hant") that serves a localisation identifier:
  // "zh-Hant*", "zh-TW", "zh-HK", "zh-MO" -> "zh-Hant"; other "zh*" -> "zh-Hans"; else "en".
  static std::string tableNameFor(std::string_view localization);
  // Maps a POSIX locale name ("zh_CN.UTF-8", "zh_TW", "en_US", "C") to a table name.
  static std::string localizationFromPosixLocale(std::string_view posixName);

  // Tests: the preferred localisation reads as `localization` (any identifier) until reset
  // with nullopt.
  static void setPreferredLocalizationForTesting(std::optional<std::string> localization);
  // Tests: use `dir` as the resources directory (empty path restores the normal lookup) and
  // forget every table read so far.
  static void setResourceDirectoryForTesting(const std::filesystem::path& dir);

 private:
  Bundle() = default;
  struct Contents;
  // The info values and tables, read on first use; immutable once made.
  std::shared_ptr<const Contents> contents() const;

  mutable std::mutex mutex_;
  mutable std::shared_ptr<const Contents> contents_;
};

}  // namespace corvane::foundation

/*
 * Builds the main bundle's contents lazily. The first lookup after a setting changes finds the
 * resources directory, reads the info values and the three localisation tables, and caches them as
 * one immutable snapshot behind a shared pointer. Process-wide settings (bundle id, bundle
 * directory, resource and localisation overrides) live in one mutex-guarded struct. Each setter
 * that changes what gets read drops the cached snapshot, so the next lookup rebuilds it. The
 * localisation in use is taken from the settings or the environment on every call and mapped to a
 * table name. A missing or malformed JSON file reads as an empty object, so it only means fewer
 * values.
 */
#include "platform/foundation/Bundle.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/json/Value.h"

#ifndef CORVANE_SOURCE_RESOURCES_DIR
// Without a build-time definition the last fallback is an empty path, which leaves bundle files
// relative to the working directory.
#define CORVANE_SOURCE_RESOURCES_DIR ""
#endif

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

// localizations() returns these names in this order; contents() reads one table file per name.
constexpr const char* kTableNames[] = {"en", "zh-Hans", "zh-Hant"};

// Read by contents() and preferredLocalizations(); every field is read or written only under
// `mutex`.
struct Settings {
  std::mutex mutex;
  std::string identifier{Bundle::kDefaultIdentifier};
  std::optional<std::string> preferredOverride;
  fs::path resourceOverride;
  fs::path bundleDirectory;
};

Settings& settings() {
  static Settings s;
  return s;
}

// Any failure (no file, unreadable, not JSON, not an object) yields an empty object, so callers
// can merge or iterate it without checks.
json::Value readJsonObject(const fs::path& file) {
  auto bytes = DeviceDirectory::readFile(file);
  if (!bytes) return json::Value::object();
  auto parsed = json::parse(*bytes);
  return parsed.isObject() ? parsed : json::Value::object();
}

// Reads the Linux /proc/self/exe link; an empty path on error makes findResourceDirectory skip the
// installed layout.
fs::path executableDirectory() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path findResourceDirectory(const fs::path& overridden) {
  if (!overridden.empty()) return overridden;
  if (const char* dir = std::getenv("CORVANE_RESOURCES_DIR"); dir && *dir) return fs::path(dir);
  std::error_code ec;
  if (auto exeDir = executableDirectory(); !exeDir.empty()) {
    // Example: /opt/c/bin/app gives /opt/c/bin/../share/corvane/resources, which is normalized to
    // /opt/c/share/corvane/resources when that directory exists.
    auto installed = exeDir / ".." / "share" / "corvane" / "resources";
    if (fs::is_directory(installed, ec)) return installed.lexically_normal();
  }
  return fs::path(CORVANE_SOURCE_RESOURCES_DIR);
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 0x7f from reaching std::tolower as negative
  // values, which it does not accept.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The first environment value that names the user's language.
std::string environmentLocalization() {
  // Taken verbatim, unlike the variables below; tableNameFor maps it only when a table is chosen.
  if (const char* exact = std::getenv("CORVANE_LOCALIZATION"); exact && *exact) return exact;
  if (const char* language = std::getenv("LANGUAGE"); language && *language) {
    std::string_view list = language;
    // Only the first colon-separated entry counts: "zh_TW:en" gives "zh_TW", which maps to
    // "zh-Hant". A list that starts with ':' leaves it empty and falls through to the LC_*
    // variables.
    std::string_view first = list.substr(0, list.find(':'));
    if (!first.empty()) return Bundle::localizationFromPosixLocale(first);
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value && *value) {
      return Bundle::localizationFromPosixLocale(value);
    }
  }
  return "en";
}

}  // namespace

struct Bundle::Contents {
  std::string identifier;
  fs::path resources;
  fs::path own;  // the bundle directory; `resources` when the bundle has none of its own
  json::Value info = json::Value::object();
  // std::less<> lets localizedString look up a key from a string_view without building a
  // std::string.
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables;
};

Bundle& Bundle::main() {
  static Bundle bundle;
  return bundle;
}

void Bundle::setMainIdentifier(std::string bundleId) {
  {
    std::lock_guard lock(settings().mutex);
    settings().identifier = std::move(bundleId);
  }
  // The settings lock is released before mutex_ is taken, while contents() holds mutex_ and then
  // takes the settings lock. Never holding both here, in the reverse order, keeps the two from
  // deadlocking.
  std::lock_guard lock(main().mutex_);
  main().contents_.reset();
}

std::shared_ptr<const Bundle::Contents> Bundle::contents() const {
  std::lock_guard lock(mutex_);
  // Callers get the shared pointer, so a snapshot they hold stays usable if a setter resets
  // contents_ meanwhile.
  if (contents_) return contents_;
  auto made = std::make_shared<Contents>();
  bool ownBundle = false;
  {
    std::lock_guard settingsLock(settings().mutex);
    made->identifier = settings().identifier;
    made->resources = findResourceDirectory(settings().resourceOverride);
    const fs::path& bundleDirectory = settings().bundleDirectory;
    ownBundle = !bundleDirectory.empty();
    // A relative directory lies in the resources; an absolute one stands by itself.
    made->own =
        ownBundle ? (made->resources / bundleDirectory).lexically_normal() : made->resources;
  }
  // The file reads run with mutex_ held, so concurrent first lookups wait for one build rather
  // than each reading the files.
  made->info = readJsonObject(made->own / "Info.json");
  // A deliverable's own info file overrides the shared values; the id is never a path.
  if (!ownBundle && made->identifier.find('/') == std::string::npos && made->identifier != ".." &&
      !made->identifier.empty()) {
    auto own = readJsonObject(made->resources / "info" / (made->identifier + ".json"));
    for (const auto& key : own.keys()) made->info.set(key, own[key]);
  }
  // Set after both files are read, so no file can change the reported id.
  made->info.set("CFBundleIdentifier", made->identifier);
  for (const char* name : kTableNames) {
    // operator[] creates each table even when its file is missing, so a lookup finds an empty
    // table and falls back to the key. Values that are not strings are skipped.
    auto& table = made->tables[name];
    auto strings = readJsonObject(made->own / "localization" / (std::string(name) + ".json"));
    for (const auto& key : strings.keys()) {
      if (auto value = strings[key]; value.isString()) table.emplace(key, value.asText());
    }
  }
  contents_ = std::move(made);
  return contents_;
}

std::string Bundle::bundleIdentifier() const {
  return contents()->identifier;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
  auto loaded = contents();
  auto found = loaded->info[key];
  if (!found.isString()) return std::nullopt;
  return found.asText();
}

json::Value Bundle::infoValue(std::string_view key) const {
  return contents()->info[key];
}

std::vector<std::string> Bundle::urlSchemes() const {
  auto loaded = contents();
  std::vector<std::string> schemes;
  for (const auto& type : loaded->info["CFBundleURLTypes"].asArray()) {
    for (const auto& scheme : type["CFBundleURLSchemes"].asArray()) {
      if (scheme.isString()) schemes.push_back(scheme.asText());
    }
  }
  return schemes;
}

fs::path Bundle::resourceDirectory() const {
  return contents()->resources;
}

fs::path Bundle::bundleDirectory() const {
  return contents()->own;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view ext) const {
  if (name.empty()) return std::nullopt;
  // Example: name "fonts/Main" with ext "ttf" gives "fonts/Main.ttf"; an empty ext adds no dot.
  fs::path relative(std::string(name) + (ext.empty() ? "" : "." + std::string(ext)));
  if (relative.is_absolute()) return std::nullopt;
  // Refusing absolute paths and every ".." part keeps the result under one of the two directories.
  // Joining with `/` would otherwise let an absolute name replace the base.
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  const auto loaded = contents();
  std::error_code ec;
  // The bundle directory comes first so its own copy wins; without an own bundle both entries name
  // one directory. An error from exists counts as absent.
  for (const fs::path* dir : {&loaded->own, &loaded->resources}) {
    auto full = *dir / relative;
    if (fs::exists(full, ec)) return full;
  }
  return std::nullopt;
}

std::vector<std::string> Bundle::localizations() const {
  return std::vector<std::string>(std::begin(kTableNames), std::end(kTableNames));
}

std::vector<std::string> Bundle::preferredLocalizations() const {
  std::string first;
  {
    std::lock_guard lock(settings().mutex);
    if (settings().preferredOverride) first = *settings().preferredOverride;
  }
  // An override set to "" counts as unset and falls back to the environment.
  if (first.empty()) first = environmentLocalization();
  std::vector<std::string> list{first};
  // Example: "zh-Hans-US" gives {"zh-Hans-US", "en"}, while "en" alone gives {"en"} with no
  // duplicate.
  if (first != "en") list.emplace_back("en");
  return list;
}

std::string Bundle::localizedString(std::string_view key) const {
  return localizedString(key, preferredLocalizations().front());
}

std::string Bundle::localizedString(std::string_view key, std::string_view localization) const {
  auto loaded = contents();
  // The identifier is first mapped to one of the three table names, so "zh_TW" reads the zh-Hant
  // table.
  auto table = loaded->tables.find(tableNameFor(localization));
  if (table != loaded->tables.end()) {
    auto found = table->second.find(key);
    if (found != table->second.end()) return found->second;
  }
  return std::string(key);
}

std::string Bundle::tableNameFor(std::string_view localization) {
  // Lowercasing and turning '_' into '-' let POSIX and dash forms compare alike: "zh_TW" becomes
  // "zh-tw".
  std::string id = lower(localization);
  for (char& c : id) {
    if (c == '_') c = '-';
  }
  std::string_view language = std::string_view(id).substr(0, id.find('-'));
  // Every language other than Chinese reads the English table, including "c" from the POSIX "C"
  // locale.
  if (language != "zh") return "en";
  // Script first ("zh-Hans-HK" is Simplified), then the regions that write Traditional.
  auto hasPart = [&](std::string_view part) {
    std::string_view rest = id;
    while (!rest.empty()) {
      auto dash = rest.find('-');
      if (rest.substr(0, dash) == part) return true;
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
    return false;
  };
  if (hasPart("hant")) return "zh-Hant";
  if (hasPart("hans")) return "zh-Hans";
  if (hasPart("tw") || hasPart("hk") || hasPart("mo")) return "zh-Hant";
  // Plain "zh", "zh-cn" and every other region land here.
  return "zh-Hans";
}

std::string Bundle::localizationFromPosixLocale(std::string_view posixName) {
  // "zh_TW.UTF-8@euro" -> "zh_TW"
  std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
  return tableNameFor(name);
}

void Bundle::setMainBundleDirectory(fs::path directory) {
  {
    std::lock_guard lock(settings().mutex);
    settings().bundleDirectory = std::move(directory);
  }
  std::lock_guard lock(main().mutex_);
  main().contents_.reset();
}

void Bundle::setPreferredLocalizationForTesting(std::optional<std::string> localization) {
  std::lock_guard lock(settings().mutex);
  // No cache reset is needed here: the preferred localisation is read on each call, and all three
  // tables are already loaded.
  settings().preferredOverride = std::move(localization);
}

void Bundle::setResourceDirectoryForTesting(const fs::path& dir) {
  {
    std::lock_guard lock(settings().mutex);
    settings().resourceOverride = dir;
  }
  std::lock_guard lock(main().mutex_);
  main().contents_.reset();
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kBundleResetRegistered =
    foundation::SingletonRegistry::add("Bundle", [] {
      // Each call restores one default. Three of them also drop the cached snapshot, so the first
      // lookup after a reset rebuilds from default settings.
      Bundle::setMainIdentifier(std::string(Bundle::kDefaultIdentifier));
      Bundle::setPreferredLocalizationForTesting(std::nullopt);
      Bundle::setResourceDirectoryForTesting({});
      Bundle::setMainBundleDirectory({});
    });
}  // namespace

}  // namespace corvane::foundation

#include "CorvaneShared/ServiceSettings.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/json/Value.h"

namespace corvane::shared {
namespace {

// The process's settings. Swapped as a whole, so a reader on another thread (a decryption
// off the main thread) sees either the old or the new settings, never a mix.
std::atomic<std::shared_ptr<const ServiceSettings>>& currentSlot() {
  static std::atomic<std::shared_ptr<const ServiceSettings>> slot;
  return slot;
}

void readString(const json::Value& object, std::string_view key, std::string& into) {
  const json::Value value = object[key];
  if (value.isString()) into = value.asText();
}

void overrideFromEnvironment(const char* name, std::string& into) {
  const char* value = std::getenv(name);
  if (value != nullptr && *value != '\0') into = value;
}

std::string resolveCaFile(const std::string& caFile, const std::filesystem::path& configDir) {
  if (caFile.empty()) return caFile;
  const std::filesystem::path path(caFile);
  return path.is_absolute() ? caFile : (configDir / path).string();
}

}  // namespace

ServiceSettings ServiceSettings::fromJSON(std::string_view text,
                                          const std::filesystem::path& configDir) {
  ServiceSettings settings;
  const json::Value root = json::parse(text);
  if (!root.isObject()) return settings;
  readString(root, "baseURL", settings.baseURL);
  readString(root, "apiSecret", settings.apiSecret);
  readString(root, "privateKey", settings.privateKey);
  readString(root, "caFile", settings.caFile);
  readString(root, "appGroup", settings.appGroup);
  readString(root, "storeScheme", settings.storeScheme);
  readString(root, "storeHost", settings.storeHost);
  settings.caFile = resolveCaFile(settings.caFile, configDir);
  return settings;
}

ServiceSettings ServiceSettings::load() {
  const std::filesystem::path configDir = foundation::DeviceDirectory::configDir();
  auto text = foundation::DeviceDirectory::readFile(configDir / "service.json");
  ServiceSettings settings = text ? fromJSON(*text, configDir) : ServiceSettings{};
  overrideFromEnvironment("CORVANE_SERVICE_BASE_URL", settings.baseURL);
  overrideFromEnvironment("CORVANE_API_SECRET", settings.apiSecret);
  overrideFromEnvironment("CORVANE_PRIVATE_KEY", settings.privateKey);
  overrideFromEnvironment("CORVANE_APP_GROUP", settings.appGroup);
  overrideFromEnvironment("CORVANE_STORE_SCHEME", settings.storeScheme);
  overrideFromEnvironment("CORVANE_STORE_HOST", settings.storeHost);
  std::string caFile;
  overrideFromEnvironment("CORVANE_CA_FILE", caFile);
  if (!caFile.empty()) {
    // A path given on the command line's environment is relative to where the program runs.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(caFile, error);
    settings.caFile = error ? caFile : absolute.string();
  }
  return settings;
}

ServiceSettings ServiceSettings::current() {
  auto settings = currentSlot().load();
  if (!settings) {
    // Two first readers may both load; the first one stored wins and both return it.
    std::shared_ptr<const ServiceSettings> loaded = std::make_shared<ServiceSettings>(load());
    if (currentSlot().compare_exchange_strong(settings, loaded)) settings = std::move(loaded);
  }
  return *settings;
}

void ServiceSettings::setCurrent(ServiceSettings settings) {
  currentSlot().store(std::make_shared<const ServiceSettings>(std::move(settings)));
}

void ServiceSettings::resetCurrent() {
  currentSlot().store(nullptr);
}

}  // namespace corvane::shared

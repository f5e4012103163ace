#include "CorvaneShared/ServiceSettings.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/json/Value.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaPrivateKey.h"

namespace corvane::shared {
namespace {

// The process's settings, with whether they can reach a service. Swapped as a whole, so a
// reader on another thread (a decryption off the main thread) sees either the old or the new
// settings, never a mix.
struct Current {
  ServiceSettings settings;
  bool reachService = true;
};

std::atomic<std::shared_ptr<const Current>>& currentSlot() {
  static std::atomic<std::shared_ptr<const Current>> slot;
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

bool fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool isPlainHttp(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  return url.size() >= kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// "https://host" or "https://host:port"; no path, query or user. Plain http is refused: the
// requests carry the API secret in their query.
bool usableBaseURL(const std::string& url) {
  std::string_view rest = url;
  if (!rest.starts_with("https://")) return false;
  rest.remove_prefix(8);
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.empty() || rest.find_first_of("/?#@ ") != std::string_view::npos) return false;
  const auto colon = rest.rfind(':');
  if (colon == std::string_view::npos || rest.front() == '[') return colon != 0;
  const std::string_view port = rest.substr(colon + 1);
  return colon > 0 && !port.empty() && port.size() <= 5 &&
         port.find_first_not_of("0123456789") == std::string_view::npos;
}

bool usablePrivateKey(const std::string& base64) {
  auto der = security::base64DecodeLenient(base64);
  return der && !der->empty() && security::RsaPrivateKey::fromDer(*der).ok();
}

// The CA file as the TLS library would open it, but without waiting and within its bound.
foundation::BoundedFile openCaFile(const std::string& path) {
  return foundation::BoundedFile::open(path, ServiceSettings::kMaxCaFileBytes);
}

// Line and column of a byte offset, for pointing at a syntax error without quoting it.
std::string positionOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string ServiceSettings::problem() {
  const std::filesystem::path file = foundation::DeviceDirectory::configDir() / "service.json";
  const std::string name = "config/service.json (" + file.string() + ")";
  const std::string rewrite =
      "start corvane-service once (scripts/run does) to write it, or see docs/service.md";
  foundation::BoundedFile opened = foundation::BoundedFile::open(file, kMaxSettingsFileBytes);
  auto text = opened.read();
  nlohmann::json root = nlohmann::json::object();
  if (!text) {
    if (text.error().kind == foundation::ErrorKind::Refused) {
      // Kept in place, it would stall or swamp every program at every start.
      return name + " refused (" + text.error().message + ")" +
             opened.moveAside(foundation::MainLoop::main().now()) + "; " + rewrite;
    }
    if (fromEnvironment("CORVANE_SERVICE_BASE_URL") && fromEnvironment("CORVANE_API_SECRET") &&
        fromEnvironment("CORVANE_PRIVATE_KEY")) {
      root = nlohmann::json::object();
    } else if (text.error().kind == foundation::ErrorKind::NotFound) {
      return name + " is missing, so there is no weather service to ask; " + rewrite;
    } else {
      const int reason = text.error().code;
      return name + " cannot be read (" +
             (reason != 0 ? std::string(std::strerror(reason)) : text.error().message) +
             "); give it read permission for this user, or " + rewrite;
    }
  } else {
    try {
      root = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& error) {
      // The parser's own message quotes the text near the error, which may be the secret.
      return name + " is not valid JSON (at " + positionOf(*text, error.byte ? error.byte - 1 : 0) +
             "); mend it there, or delete it and " + rewrite;
    }
    if (!root.is_object()) return name + " holds no JSON object; delete it and " + rewrite;
  }

  struct Key {
    const char* name;
    const char* environment;
  };
  std::string missing;
  std::string notText;
  for (Key key :
       {Key{"baseURL", "CORVANE_SERVICE_BASE_URL"}, Key{"apiSecret", "CORVANE_API_SECRET"},
        Key{"privateKey", "CORVANE_PRIVATE_KEY"}, Key{"caFile", "CORVANE_CA_FILE"}}) {
    if (fromEnvironment(key.environment)) continue;
    auto it = root.find(key.name);
    const bool required = std::string_view(key.name) != "caFile";
    if (it == root.end() || (it->is_string() && it->get<std::string>().empty() && required)) {
      if (required) missing += std::string(missing.empty() ? "" : ", ") + "\"" + key.name + "\"";
    } else if (!it->is_string()) {
      notText += std::string(notText.empty() ? "" : ", ") + "\"" + key.name + "\"";
    }
  }
  if (!missing.empty())
    return name + " has no " + missing + "; add them as docs/service.md " +
           "shows, or delete the file and start corvane-service once to write it";
  if (!notText.empty())
    return name + ": " + notText + " must be text in double quotes; mend them there";

  // A bad value is named where it came from: the environment variable overrides the file, and
  // a line that blamed the file would send the reader to mend what is not wrong.
  struct Source {
    std::string what;  // the value's name where it was read
    std::string mend;  // where to mend it
  };
  auto sourceOf = [&name](const char* key, const char* environment) {
    if (fromEnvironment(environment))
      return Source{std::string("$") + environment + " (from the environment, over " +
                        "config/service.json's \"" + key + "\")",
                    std::string("mend it or unset it")};
    return Source{name + ": \"" + key + "\"", std::string("mend it there")};
  };
  const ServiceSettings settings = load();
  if (!usableBaseURL(settings.baseURL)) {
    const Source url = sourceOf("baseURL", "CORVANE_SERVICE_BASE_URL");
    if (isPlainHttp(settings.baseURL))
      return url.what + " is plain http, which is refused: every request carries the API " +
             "secret, so only https:// is used; " + url.mend;
    return url.what + " is not a URL of the form https://HOST or https://HOST:PORT (no path); " +
           url.mend;
  }
  if (!usablePrivateKey(settings.privateKey)) {
    const Source key = sourceOf("privateKey", "CORVANE_PRIVATE_KEY");
    return key.what + " is not the Base64 text of an RSA private key (DER); copy the key the " +
           "service issued, in one piece (" + key.mend + ")";
  }
  if (!settings.caFile.empty()) {
    // Opened rather than asked about: only an open tells a missing file from one that is there
    // but cannot be read (no permission, a loop of links, a name too long). Never blocks on a
    // pipe.
    const foundation::BoundedFile ca = openCaFile(settings.caFile);
    const Source source = sourceOf("caFile", "CORVANE_CA_FILE");
    const std::string mend =
        "give the path of the service's CA certificate, or \"\" for the system's trusted "
        "certificates (" +
        source.mend + ")";
    if (ca.refused()) {
      // A setting names it, so it is the user's wherever it lies: named, never moved.
      return source.what + " refused (" + settings.caFile + ": " + ca.state().error().message +
             "); " + mend;
    }
    if (!ca.state() && ca.state().error().kind == foundation::ErrorKind::Io)
      return source.what + " cannot be read (" + settings.caFile + ": " +
             ca.state().error().message + "); " + mend;
    if (!ca.state()) return source.what + " names no file (" + settings.caFile + "); " + mend;
  }
  return "";
}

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

std::string ServiceSettings::caFileForRequests() const {
  if (caFile.empty() || !openCaFile(caFile).refused()) return caFile;
  // An empty list of certificates: every request fails its verification, as with a CA file
  // that is missing, rather than trust the system's store in place of the file named.
  return "/dev/null";
}

ServiceSettings ServiceSettings::load() {
  const std::filesystem::path configDir = foundation::DeviceDirectory::configDir();
  auto text =
      foundation::DeviceDirectory::readFile(configDir / "service.json", kMaxSettingsFileBytes);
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

namespace {

std::shared_ptr<const Current> loadedCurrent() {
  auto current = currentSlot().load();
  if (current) return current;
  // Two first readers may both load; the first one stored wins and both return it.
  const std::string line = ServiceSettings::problem();
  std::shared_ptr<const Current> loaded =
      std::make_shared<const Current>(Current{ServiceSettings::load(), line.empty()});
  if (!currentSlot().compare_exchange_strong(current, loaded)) return current;
  // Once per load, from whichever reader loaded first.
  if (!line.empty()) foundation::Console::print(line);
  return loaded;
}

}  // namespace

ServiceSettings ServiceSettings::current() {
  return loadedCurrent()->settings;
}

bool ServiceSettings::currentReachesService() {
  return loadedCurrent()->reachService;
}

void ServiceSettings::setCurrent(ServiceSettings settings) {
  currentSlot().store(std::make_shared<const Current>(Current{std::move(settings), true}));
}

void ServiceSettings::resetCurrent() {
  currentSlot().store(nullptr);
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kServiceSettingsResetRegistered =
    foundation::SingletonRegistry::add("ServiceSettings", [] { ServiceSettings::resetCurrent(); });
}  // namespace

}  // namespace corvane::shared

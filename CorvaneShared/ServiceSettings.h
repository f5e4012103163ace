#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/DeviceDirectory.h"

namespace corvane::shared {

// The settings every deliverable needs to reach the weather service, read at run time and
// never built into the code: `config/service.json` in the device directory, a JSON object
//
//   {"baseURL": "https://127.0.0.1:8443",   scheme, host and optional port; no path
//    "apiSecret": "<64 characters>",
//    "privateKey": "<Base64 of the client's DER private key; line breaks allowed>",
//    "caFile": "<PEM CA file; relative to the config directory; may be empty>",
//    "appGroup": "group.com.corvane.weather"}
//
// optionally with "storeScheme" and "storeHost" for the store links. Each value can be
// overridden by a non-empty environment variable: CORVANE_SERVICE_BASE_URL,
// CORVANE_API_SECRET, CORVANE_PRIVATE_KEY, CORVANE_CA_FILE, CORVANE_APP_GROUP,
// CORVANE_STORE_SCHEME, CORVANE_STORE_HOST (a relative CORVANE_CA_FILE is taken relative to
// the working directory).
//
// A missing or unreadable file leaves the service values empty, so requests fail cleanly; the
// app group and the store links keep their defaults. current() prints one console line when
// the settings it loads cannot reach a service (see problem()). The secret and the key are
// never printed: this type has no text form, and no line names a value of the file.
struct ServiceSettings {
  // The most read of the settings file (a 4096-bit key in Base64 takes about 3 KB) and of the
  // CA file (the bound of bundle files: the system's whole store of trusted certificates is
  // about 220 KB, a company's bundle some MB). A file past its bound, or one that is no
  // regular file (a FIFO, a device), is refused unread: the settings file reads as missing,
  // the CA file gives no certificate.
  static constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;
  static constexpr std::size_t kMaxCaFileBytes = foundation::DeviceDirectory::kDefaultMaxReadBytes;
  static constexpr std::string_view kDefaultAppGroup = "group.com.corvane.weather";
  static constexpr std::string_view kDefaultStoreScheme = "appstore";
  static constexpr std::string_view kDefaultStoreHost = "store.corvane.app";

  std::string baseURL;
  std::string apiSecret;
  std::string privateKey;
  std::string caFile;  // absolute, or empty
  std::string appGroup = std::string(kDefaultAppGroup);
  std::string storeScheme = std::string(kDefaultStoreScheme);
  std::string storeHost = std::string(kDefaultStoreHost);

  // Settings from the text of a service.json (values of the wrong type are ignored; text
  // that is not a JSON object gives the defaults). A relative "caFile" is taken relative to
  // `configDir`. No environment overrides.
  static ServiceSettings fromJSON(std::string_view text, const std::filesystem::path& configDir);
  // Settings from DeviceDirectory::configDir()/service.json with the environment overrides.
  static ServiceSettings load();
  // What keeps the settings load() gives from reaching a service, as one line that names the
  // file (or the environment variable the bad value came from), what is wrong and how to mend
  // it; empty when nothing is. Looks at the file and the environment as they are now; never
  // quotes a value. A settings file that is refused is moved aside
  // ("<name>.corrupt-<seconds>") and the line says so; a CA file, wherever it lies, is the
  // user's and stays as it is.
  static std::string problem();

  // The CA file to hand an HTTP client, checked now: caFile, or "/dev/null" (no certificate,
  // so every request fails) when what caFile names is refused, so that the TLS library never
  // opens a FIFO nor reads a device or a file past kMaxCaFileBytes. problem() names it.
  std::string caFileForRequests() const;

  // The process's settings: load()ed once, on first use (thread-safe), then kept.
  static ServiceSettings current();
  // Whether they can reach a service: false when current() found a problem() (and printed its
  // line). Then every request fails for that one reason, and its line is all that is said
  // about it. Settings given with setCurrent() are taken to reach one.
  static bool currentReachesService();
  // Replaces the process's settings (tests, or a program that was given other settings).
  static void setCurrent(ServiceSettings settings);
  // Forgets the process's settings; the next current() loads them again.
  static void resetCurrent();
};

}  // namespace corvane::shared

#pragma once

#include <filesystem>
#include <string>

#include "platform/base/Result.h"
#include "platform/security/OpenSslHandles.h"

namespace corvane::service {

// What the service needs to answer and what its clients need to talk to it: the client's
// RSA key pair (1024 bits, the size the clients expect), the API secret (64 lower-case
// letters and digits), and the self-signed TLS certificate for 127.0.0.1 and "localhost"
// with its own key. Kept under <device dir>/service/ (files 0600, folders 0700); created on
// the first start and reused afterwards.
struct ServiceCredentials {
  security::PkeyHandle clientKey;
  std::string apiSecret;
  std::filesystem::path certificateFile;  // PEM; the clients' CA file
  std::filesystem::path tlsKeyFile;       // PEM

  // Loads the credentials under `deviceDir`, creating whatever is missing or unusable (a
  // certificate that expires within a day is made anew).
  static foundation::Result<ServiceCredentials> prepare(const std::filesystem::path& deviceDir);

  // The client's private key as the clients' settings carry it: standard Base64 of the
  // PKCS #8 DER, one line.
  std::string clientPrivateKeyBase64() const;
};

// The app group the clients share; written into their settings.
inline constexpr const char* kAppGroupIdentifier = "group.com.corvane.weather";

// The clients' settings file <device dir>/config/service.json:
//   {"baseURL": "https://127.0.0.1:<port>", "apiSecret": ..., "privateKey": ...,
//    "caFile": <absolute path of the certificate>, "appGroup": "group.com.corvane.weather"}
class ClientSettingsFile {
 public:
  static std::filesystem::path path(const std::filesystem::path& deviceDir);
  static std::string render(const ServiceCredentials& credentials, int port);

  enum class Outcome { Written, Unchanged, NamesAnotherService, NamesPlainHttpService };
  struct Updated {
    Outcome outcome = Outcome::Unchanged;
    // Why the file there was kept aside before this one was written, and where it went, so
    // that a hand edit is never lost; empty when it was not. It is kept aside when no client
    // can use it (it cannot be read within 64 KB, is no regular file, not JSON, no object, a
    // value that is not text, a plain-http base URL on this machine), and when a member this
    // service writes held another value than its own (a damaged or other "privateKey", a
    // hand-changed "apiSecret" or "caFile"); a new port alone is no reason.
    std::string refused;
    std::filesystem::path keptAside;
  };
  // Writes the file for a service on `port`: the members baseURL, apiSecret, privateKey and
  // caFile (and appGroup when there is none), keeping every other member of the file there as
  // it is. A file whose base URL names a host other than this machine's loopback was pointed
  // at another service by the user and is left alone (NamesPlainHttpService when it names it
  // over plain http, which the clients refuse). A file kept aside is moved to
  // "service.json.corrupt-<seconds of `now`>".
  static foundation::Result<Updated> update(const std::filesystem::path& deviceDir,
                                            const ServiceCredentials& credentials, int port,
                                            double now);
};

// Random text of lower-case letters and digits, from the system's secure generator.
std::string randomAlphanumeric(std::size_t length);

}  // namespace corvane::service

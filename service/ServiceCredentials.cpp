/*
 * Creates, checks and reuses the service's secrets under <device dir>/service, and keeps the
 * clients' settings file in step with them. prepare() goes in a fixed order: the RSA client key,
 * then the API secret, then the TLS key and its self-signed certificate. Each is read back first
 * and made anew and written only when what is there fails its usability check. ClientSettingsFile
 * renders the JSON the clients read from those credentials and a port. update() merges that JSON
 * into an existing file, moving the file aside when replacing it would drop values that differ
 * from the service's own.
 */
#include "service/ServiceCredentials.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <span>

#include "platform/base/Check.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaPrivateKey.h"

namespace corvane::service {

namespace fs = std::filesystem;
using foundation::DeviceDirectory;
using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;
using foundation::Status;

namespace {

constexpr int kClientKeyBits = 1024;
// The secret's exact length; a stored secret of any other length, after trailing line ends are
// stripped, is made anew.
constexpr std::size_t kSecretLength = 64;
constexpr long kCertificateDays = 3650;
// The most read of one of the service's own files (a PEM key or certificate is a few KB).
constexpr std::size_t kMaxCredentialBytes = 64 * 1024;

// Everything written to a memory BIO, as bytes.
std::string bioContents(BIO* bio) {
  char* data = nullptr;
  // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied out; a size of zero
  // or below gives an empty string.
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// The folder the program started in may be gone; the path is then kept as it was given.
fs::path absoluteOrAsGiven(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute;
}

fs::path serviceDir(const fs::path& deviceDir) {
  return deviceDir / "service";
}

security::PkeyHandle readPrivateKey(const fs::path& file) {
  // Any failure (a missing file, one past 64 KB, text that holds no PEM key) yields a null handle,
  // which the usability checks reject.
  auto text = DeviceDirectory::readFile(file, kMaxCredentialBytes);
  if (!text) return nullptr;
  security::BioHandle bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
  return security::PkeyHandle(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Status writePrivateKey(const fs::path& file, EVP_PKEY* key) {
  security::BioHandle bio(BIO_new(BIO_s_mem()));
  // PKCS #8, unencrypted: the file is only readable by its owner.
  if (PEM_write_bio_PKCS8PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return makeError(ErrorKind::Crypto, "cannot write a private key");
  return DeviceDirectory::writeFileAtomically(file, bioContents(bio.get()));
}

security::X509Handle readCertificate(const fs::path& file) {
  auto text = DeviceDirectory::readFile(file, kMaxCredentialBytes);
  if (!text) return nullptr;
  security::BioHandle bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
  return security::X509Handle(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

bool isUsableClientKey(EVP_PKEY* key) {
  // Fails for a null key, a key of another type or an RSA key of any size but 1024 bits, so
  // prepare() generates a fresh one in each case.
  return key != nullptr && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA &&
         EVP_PKEY_get_bits(key) == kClientKeyBits;
}

bool isUsableSecret(const std::string& secret) {
  // Only ASCII a-z and 0-9 pass, the alphabet randomAlphanumeric() draws from, so a generated
  // secret passes on the next start.
  return secret.size() == kSecretLength && std::all_of(secret.begin(), secret.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

bool isUsableCertificate(X509* cert, EVP_PKEY* key) {
  if (cert == nullptr || key == nullptr) return false;
  // Fails when the certificate's public key does not belong to the TLS key read from disk, for
  // instance after one of the two files was replaced.
  if (X509_check_private_key(cert, key) != 1) return false;
  // X509_cmp_time is positive only when notAfter lies later than now plus 86400 seconds; equal,
  // earlier, or an error (0) all count as unusable.
  std::time_t tomorrow = std::time(nullptr) + 86400;
  return X509_cmp_time(X509_get0_notAfter(cert), &tomorrow) > 0;
}

bool addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject here, which the "hash" subject key identifier is
  // computed from.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

Result<security::X509Handle> makeSelfSignedCertificate(EVP_PKEY* key) {
  security::X509Handle cert(X509_new());
  if (!cert) return makeError(ErrorKind::Crypto, "cannot make a certificate");
  // 16 random bytes give a 128-bit serial; clearing the top bit of the first byte keeps the DER
  // INTEGER from reading as negative.
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return makeError(ErrorKind::Crypto, "no randomness");
  serial[0] &= 0x7f;  // a positive serial number
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  // `ok` chains every step, so the first failure skips the rest and the one error below reports
  // it.
  bool ok = bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr;
  BN_free(bn);
  ok = ok && X509_set_version(cert.get(), 2) == 1;
  // Valid from one hour before now until kCertificateDays days after now.
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr;
  ok = ok &&
       X509_time_adj_ex(X509_getm_notAfter(cert.get()), kCertificateDays, 0, nullptr) != nullptr;
  // The public key is set before the extensions, since the subject key identifier is hashed from
  // it.
  ok = ok && X509_set_pubkey(cert.get(), key) == 1;
  X509_NAME* name = X509_get_subject_name(cert.get());
  ok = ok &&
       X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                  reinterpret_cast<const unsigned char*>("Corvane"), -1, -1,
                                  0) == 1 &&
       X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                  reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                                  0) == 1;
  // Issuer equals subject, so the certificate is self-signed; with CA:TRUE it can serve as the
  // clients' own CA file.
  ok = ok && X509_set_issuer_name(cert.get(), name) == 1;
  ok = ok && addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  ok = ok && addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  ok = ok && addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  ok = ok && addExtension(cert.get(), NID_subject_key_identifier, "hash");
  ok = ok && addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
  // X509_sign returns the signature's length, so any positive value is success.
  ok = ok && X509_sign(cert.get(), key, EVP_sha256()) > 0;
  if (!ok) return makeError(ErrorKind::Crypto, "cannot make the TLS certificate");
  return cert;
}

}  // namespace

std::string randomAlphanumeric(std::size_t length) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    unsigned char bytes[64];
    CORVANE_CHECK(RAND_bytes(bytes, sizeof bytes) == 1, "the random generator failed");
    // 256 / 36 = 7, so bytes 0..251 map evenly (7 per symbol) and 252..255 are dropped; batches of
    // 64 bytes are drawn until `length` symbols are collected.
    for (unsigned char b : bytes) {
      // Rejection sampling keeps every character equally likely.
      if (b < 256 / kAlphabetSize * kAlphabetSize && out.size() < length)
        out.push_back(kAlphabet[b % kAlphabetSize]);
    }
  }
  return out;
}

Result<ServiceCredentials> ServiceCredentials::prepare(const fs::path& deviceDir) {
  // The paths stored in the result are absolute whenever the working directory can be resolved.
  fs::path dir = serviceDir(absoluteOrAsGiven(deviceDir));
  if (auto made = DeviceDirectory::ensureDirectory(dir); !made) return made.error();

  ServiceCredentials c;
  c.certificateFile = dir / "tls-certificate.pem";
  c.tlsKeyFile = dir / "tls-key.pem";

  fs::path clientKeyFile = dir / "client-key.pem";
  c.clientKey = readPrivateKey(clientKeyFile);
  if (!isUsableClientKey(c.clientKey.get())) {
    c.clientKey.reset(EVP_RSA_gen(kClientKeyBits));
    if (!c.clientKey) return makeError(ErrorKind::Crypto, "cannot make the client key");
    // A new key is written before prepare() goes on, so a later failure still leaves it for the
    // next start.
    if (auto w = writePrivateKey(clientKeyFile, c.clientKey.get()); !w) return w.error();
  }

  fs::path secretFile = dir / "api-secret";
  // A read failure becomes an empty string, which fails isUsableSecret and leads to a new secret.
  c.apiSecret = DeviceDirectory::readFile(secretFile, kMaxCredentialBytes).valueOr("");
  // Only trailing CR and LF are dropped, so "\n" and "\r\n" endings both pass; any other
  // whitespace makes the secret unusable.
  while (!c.apiSecret.empty() && (c.apiSecret.back() == '\n' || c.apiSecret.back() == '\r'))
    c.apiSecret.pop_back();
  if (!isUsableSecret(c.apiSecret)) {
    c.apiSecret = randomAlphanumeric(kSecretLength);
    if (auto w = DeviceDirectory::writeFileAtomically(secretFile, c.apiSecret + "\n"); !w)
      return w.error();
  }

  security::PkeyHandle tlsKey = readPrivateKey(c.tlsKeyFile);
  security::X509Handle cert = readCertificate(c.certificateFile);
  if (!isUsableCertificate(cert.get(), tlsKey.get())) {
    // An existing TLS key is kept and only the certificate remade (for example when it expires
    // within a day); a key is generated only when none could be read.
    if (!tlsKey) {
      tlsKey.reset(EVP_EC_gen("P-256"));
      if (!tlsKey) return makeError(ErrorKind::Crypto, "cannot make the TLS key");
      if (auto w = writePrivateKey(c.tlsKeyFile, tlsKey.get()); !w) return w.error();
    }
    auto made = makeSelfSignedCertificate(tlsKey.get());
    if (!made) return made.error();
    security::BioHandle bio(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_X509(bio.get(), made->get()) != 1)
      return makeError(ErrorKind::Crypto, "cannot write the TLS certificate");
    if (auto w = DeviceDirectory::writeFileAtomically(c.certificateFile, bioContents(bio.get()));
        !w)
      return w.error();
  }
  return c;
}

std::string ServiceCredentials::clientPrivateKeyBase64() const {
  // Each failure returns an empty string, which render() then writes as the "privateKey" value.
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(clientKey.get());
  if (info == nullptr) return "";
  unsigned char* der = nullptr;
  int length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
  PKCS8_PRIV_KEY_INFO_free(info);
  if (length <= 0) return "";
  std::string text =
      security::base64Encode(std::span<const std::uint8_t>(der, static_cast<std::size_t>(length)));
  // The DER holds the private key, so it is wiped before being freed.
  OPENSSL_clear_free(der, static_cast<std::size_t>(length));
  return text;
}

fs::path ClientSettingsFile::path(const fs::path& deviceDir) {
  return absoluteOrAsGiven(deviceDir) / "config" / "service.json";
}

std::string ClientSettingsFile::render(const ServiceCredentials& credentials, int port) {
  // ordered_json keeps insertion order, so the file lists the members in the order set here.
  nlohmann::ordered_json settings;
  settings["baseURL"] = "https://127.0.0.1:" + std::to_string(port);
  settings["apiSecret"] = credentials.apiSecret;
  settings["privateKey"] = credentials.clientPrivateKeyBase64();
  settings["caFile"] = absoluteOrAsGiven(credentials.certificateFile).string();
  settings["appGroup"] = kAppGroupIdentifier;
  // update() compares an existing file against exactly this form (two-space indent, final newline)
  // to decide whether anything changed.
  return settings.dump(2) + "\n";
}

namespace {

bool isPlainHttp(std::string_view url) {
  return url.starts_with("http://");
}

// Whether an http or https URL names this machine's loopback.
bool namesThisMachine(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (url.starts_with(scheme)) {
      url.remove_prefix(scheme.size());
      const std::size_t end = url.starts_with('[') ? url.find(']') + 1 : url.find_first_of(":/");
      const std::string_view host = url.substr(0, end);
      return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    }
  }
  return false;
}

// The most read of an existing settings file: the clients' own bound.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
// The members the service writes; every other member is the user's and stays as it is.
constexpr const char* kOwnedMembers[] = {"baseURL", "apiSecret", "privateKey", "caFile"};

// Why no client can use the settings `parsed`, or "" when one can (they may still be stale).
std::string unusable(const nlohmann::ordered_json& parsed) {
  if (parsed.is_discarded()) return "is not JSON";
  if (!parsed.is_object()) return "holds no JSON object";
  for (const char* key : kOwnedMembers) {
    const auto value = parsed.find(key);
    // Only caFile may be absent; the other owned members must be present, and every present one
    // must be a string.
    const bool optional = std::string_view(key) == "caFile";
    if (value == parsed.end() ? !optional : !value->is_string())
      return std::string("has no text \"") + key + "\"";
  }
  const std::string baseURL = parsed["baseURL"].get<std::string>();
  if (isPlainHttp(baseURL) && namesThisMachine(baseURL))
    return "names this machine over plain http, which the clients refuse (https only)";
  return "";
}

// What a hand (or an earlier service) put in the members this service writes and would now
// lose, or "" when only the port of the base URL changes.
std::string overwritten(const nlohmann::ordered_json& existing,
                        const nlohmann::ordered_json& wanted) {
  for (const char* key : kOwnedMembers) {
    const auto value = existing.find(key);
    // baseURL is skipped, so a port change alone never keeps a file aside; a missing member or one
    // equal to the wanted value loses nothing.
    if (std::string_view(key) == "baseURL" || value == existing.end() || *value == wanted[key])
      continue;
    if (std::string_view(key) == "privateKey") {
      auto der = security::base64DecodeLenient(value->get<std::string>());
      // Reaching here the text differs from this service's key: one that decodes and parses as an
      // RSA key is another key, anything else is damaged.
      if (!der || der->empty() || !security::RsaPrivateKey::fromDer(*der).ok())
        return "holds a damaged \"privateKey\"";
      return "holds a \"privateKey\" that is not this service's client key";
    }
    if (std::string_view(key) == "apiSecret")
      return "holds an \"apiSecret\" that is not this service's secret";
    return "holds a \"caFile\" that does not name this service's certificate";
  }
  return "";
}

}  // namespace

Result<ClientSettingsFile::Updated> ClientSettingsFile::update(
    const fs::path& deviceDir, const ServiceCredentials& credentials, int port, double now) {
  const fs::path file = path(deviceDir);
  const auto wanted = nlohmann::ordered_json::parse(render(credentials, port));
  Updated updated;
  // Records why and where the file went; the caller still writes the new file afterwards, so the
  // outcome is Written.
  auto keepAside = [&](std::string why) -> Status {
    auto aside = DeviceDirectory::moveAside(file, now);
    if (!aside) return aside.error();
    updated.refused = std::move(why);
    updated.keptAside = *aside;
    return foundation::ok();
  };
  // The user's members, in their order, with this service's own brought up to date.
  nlohmann::ordered_json merged = wanted;
  // NotFound skips straight to writing `wanted`; any other state, including an open that failed
  // otherwise, goes through read() so the file is kept aside.
  foundation::BoundedFile opened = foundation::BoundedFile::open(file, kMaxSettingsBytes);
  if (opened.state().ok() || opened.state().error().kind != ErrorKind::NotFound) {
    auto text = opened.read();
    if (!text) {
      // A FIFO, a device, a file past the bound or one this user cannot read: kept aside
      // unread, never replaced in place.
      if (auto kept = keepAside("could not be read (" + text.error().message + ")"); !kept)
        return kept.error();
    } else {
      // Parsed without exceptions: malformed text gives a discarded value, which unusable()
      // reports.
      const auto existing = nlohmann::ordered_json::parse(*text, nullptr, false);
      if (std::string why = unusable(existing); !why.empty()) {
        if (auto kept = keepAside(std::move(why)); !kept) return kept.error();
      } else {
        // A usable file that points elsewhere is the user's; one that names this machine is
        // ours to bring up to date (a new port, members this service writes).
        const std::string baseURL = existing["baseURL"].get<std::string>();
        if (!namesThisMachine(baseURL)) {
          // Returned before any write, so a usable file naming another host is left as it is.
          updated.outcome =
              isPlainHttp(baseURL) ? Outcome::NamesPlainHttpService : Outcome::NamesAnotherService;
          return updated;
        }
        merged = existing;
        for (const char* key : kOwnedMembers) merged[key] = wanted[key];
        // appGroup is no owned member: a string the user set stays; only a missing or non-string
        // one is replaced.
        if (!merged.contains("appGroup") || !merged["appGroup"].is_string())
          merged["appGroup"] = wanted["appGroup"];
        // Byte for byte the same as what would be written: nothing is written and the outcome
        // stays Unchanged.
        if (merged.dump(2) + "\n" == *text) return updated;
        if (std::string lost = overwritten(existing, wanted); !lost.empty()) {
          if (auto kept = keepAside(std::move(lost)); !kept) return kept.error();
        }
      }
    }
  }
  // After a keep-aside, `merged` still carries the user's other members when the old file was
  // usable; otherwise it is just `wanted`.
  if (auto w = DeviceDirectory::writeFileAtomically(file, merged.dump(2) + "\n"); !w)
    return w.error();
  updated.outcome = Outcome::Written;
  return updated;
}

}  // namespace corvane::service

/*
 * Tests `ServiceCredentials::prepare` and `ClientSettingsFile` in a fresh device directory from
 * `TestEnvironment`. The first start must create an RSA key, a self-signed certificate and a
 * secret with private permissions, and later starts must reuse them. The settings file must have
 * the five client keys in order, follow port changes and leave files that name another service
 * alone. It must also keep members added by hand, and copy aside, with the reason, any file it has
 * to replace.
 */
#include "service/ServiceCredentials.h"

#include <gtest/gtest.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <openssl/pem.h>
#include <nlohmann/json.hpp>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::service {
namespace {

namespace fs = std::filesystem;
using foundation::DeviceDirectory;

// A failed `stat` leaves the zeroed struct, so a missing path reads as mode 0.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// An unreadable or missing file reads as "", so comparisons fail instead of throwing.
std::string fileText(const fs::path& p) {
  return DeviceDirectory::readFile(p).valueOr("");
}

class ServiceCredentialsTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env_;
  // Initialized after `env_` because members are initialized in declaration order.
  fs::path dir_ = env_.deviceDir();
};

TEST_F(ServiceCredentialsTest, firstStartCreatesKeysCertificateAndSecretPrivately) {
  auto made = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(EVP_PKEY_get_base_id(made->clientKey.get()), EVP_PKEY_RSA);
  EXPECT_EQ(EVP_PKEY_get_bits(made->clientKey.get()), 1024);
  EXPECT_EQ(made->apiSecret.size(), 64u);
  // The secret may hold only lowercase letters and digits.
  EXPECT_EQ(made->apiSecret.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos);

  EXPECT_EQ(modeOf(dir_ / "service"), 0700u);
  // Every file under "service" must be owner read/write only, not just the ones checked by name.
  for (const auto& entry : fs::directory_iterator(dir_ / "service")) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(modeOf(entry.path()), 0600u);
  }

  // The certificate names the loopback address and "localhost", and signs itself.
  std::string pem = fileText(made->certificateFile);
  security::BioHandle bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  security::X509Handle cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(cert);
  EXPECT_EQ(X509_check_ip_asc(cert.get(), "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, 0, nullptr), 1);
  // Checking the signature with the certificate's own public key shows that it is self-signed.
  EXPECT_EQ(X509_verify(cert.get(), X509_get0_pubkey(cert.get())), 1);
}

TEST_F(ServiceCredentialsTest, laterStartsReuseEverything) {
  auto first = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(first.ok());
  std::string certificate = fileText(first->certificateFile);
  auto second = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->apiSecret, first->apiSecret);
  EXPECT_EQ(second->clientPrivateKeyBase64(), first->clientPrivateKeyBase64());
  EXPECT_EQ(fileText(second->certificateFile), certificate);
}

// A stored secret of 5 characters plus a newline is not 64 characters long, so `prepare` must
// write a new one.
TEST_F(ServiceCredentialsTest, anUnusableSecretIsReplaced) {
  ASSERT_TRUE(
      DeviceDirectory::writeFileAtomically(dir_ / "service" / "api-secret", "short\n").ok());
  auto made = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->apiSecret.size(), 64u);
}

TEST_F(ServiceCredentialsTest, clientSettingsHaveExactlyTheFiveKeysTheClientsRead) {
  auto made = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(made.ok());
  std::string text = ClientSettingsFile::render(*made, 8443);
  auto settings = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : settings.items()) keys.push_back(item.key());
  // `ordered_json` keeps member order, so this checks both which keys are present and the order
  // `render` writes them in.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"baseURL", "apiSecret", "privateKey", "caFile", "appGroup"}));
  EXPECT_EQ(settings["baseURL"], "https://127.0.0.1:8443");
  EXPECT_EQ(settings["appGroup"], "group.com.corvane.weather");
  EXPECT_TRUE(fs::path(settings["caFile"].get<std::string>()).is_absolute());

  // The private key is one line of Base64 of a PKCS #8 DER that holds the client's key.
  std::string keyText = settings["privateKey"];
  EXPECT_EQ(keyText.find('\n'), std::string::npos);
  auto der = security::base64DecodeStrict(keyText);
  ASSERT_TRUE(der.ok());
  // `d2i_PKCS8_PRIV_KEY_INFO` advances `cursor`. `info` is freed once `EVP_PKCS82PKEY` has built
  // the key from it.
  const auto* cursor = reinterpret_cast<const unsigned char*>(der->data());
  PKCS8_PRIV_KEY_INFO* info =
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(der->size()));
  ASSERT_NE(info, nullptr);
  security::PkeyHandle key(EVP_PKCS82PKEY(info));
  PKCS8_PRIV_KEY_INFO_free(info);
  EXPECT_EQ(EVP_PKEY_eq(key.get(), made->clientKey.get()), 1);

  // And the clients' own reader takes it as it is.
  auto read = shared::ServiceSettings::fromJSON(text, dir_ / "config");
  EXPECT_EQ(read.baseURL, "https://127.0.0.1:8443");
  EXPECT_EQ(read.apiSecret, made->apiSecret);
  EXPECT_EQ(read.privateKey, keyText);
  EXPECT_EQ(read.caFile, made->certificateFile.string());
}

TEST_F(ServiceCredentialsTest, settingsFollowThePortButNeverOverwriteAnotherService) {
  auto made = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(made.ok());
  fs::path file = ClientSettingsFile::path(dir_);
  using Outcome = ClientSettingsFile::Outcome;
  auto outcome = [&](int port) {
    // A fixed time makes any kept-aside name predictable, as ".corrupt-1700000000" below shows.
    auto updated = ClientSettingsFile::update(dir_, *made, port, 1700000000.0);
    EXPECT_TRUE(updated.ok());
    EXPECT_TRUE(updated.ok() && updated->keptAside.empty());
    // A failed update returns `Unchanged`, so the EXPECTs above report the failure and later
    // comparisons still run.
    return updated.ok() ? updated->outcome : Outcome::Unchanged;
  };

  EXPECT_EQ(outcome(8443), Outcome::Written);
  EXPECT_EQ(modeOf(file), 0600u);
  // Writing the same port again leaves the file untouched, and a new port rewrites it.
  EXPECT_EQ(outcome(8443), Outcome::Unchanged);
  EXPECT_EQ(outcome(9000), Outcome::Written);
  EXPECT_EQ(nlohmann::json::parse(fileText(file))["baseURL"], "https://127.0.0.1:9000");

  const struct {
    std::string text;
    Outcome outcome;
  } foreign[] = {
      {R"({"baseURL": "https://weather.example.com", "apiSecret": "x", "privateKey": "y"})",
       Outcome::NamesAnotherService},
      {R"({"baseURL": "http://weather.example.com", "apiSecret": "x", "privateKey": "y"})",
       Outcome::NamesPlainHttpService},
  };
  // Files naming a remote host, or plain http, must stay byte for byte and must not be copied
  // aside; the lambda checks `keptAside`.
  for (const auto& f : foreign) {
    SCOPED_TRACE(f.text);
    ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, f.text).ok());
    EXPECT_EQ(outcome(9000), f.outcome);
    EXPECT_EQ(fileText(file), f.text);
  }
}

// The members the service does not write are the user's: a new port, or a start that finds
// its own members as it writes them, keeps every other member as it was, with no copy aside.
TEST_F(ServiceCredentialsTest, membersAddedByHandSurviveAStart) {
  auto made = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(made.ok());
  const fs::path file = ClientSettingsFile::path(dir_);
  auto settings = nlohmann::ordered_json::parse(ClientSettingsFile::render(*made, 8443));
  settings["storeHost"] = "store.example.org";
  settings["appGroup"] = "group.example.mine";
  settings["note"] = {{"by", "hand"}};
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, settings.dump(2) + "\n"));
  // Port 8443 matches the stored members, so nothing is written. Port 9000 changes only `baseURL`.
  // The expected text is the same document re-dumped with two-space indentation and a final
  // newline, so the update keeps member order and formatting.
  for (int port : {8443, 9000}) {
    SCOPED_TRACE(port);
    auto updated = ClientSettingsFile::update(dir_, *made, port, 1700000000.0);
    ASSERT_TRUE(updated.ok()) << updated.error().message;
    EXPECT_EQ(updated->outcome, port == 8443 ? ClientSettingsFile::Outcome::Unchanged
                                             : ClientSettingsFile::Outcome::Written);
    EXPECT_TRUE(updated->keptAside.empty()) << updated->refused;
    settings["baseURL"] = "https://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(fileText(file), settings.dump(2) + "\n");
  }
}

// A file the service must replace, whole or in a member it writes, is kept aside first with the
// reason: it may hold a hand edit. Of a file clients can use, the members it does not write are
// kept in the new one.
TEST_F(ServiceCredentialsTest, aFileItMustReplaceIsKeptAsideWithTheReason) {
  auto made = ServiceCredentials::prepare(dir_);
  ASSERT_TRUE(made.ok());
  const fs::path file = ClientSettingsFile::path(dir_);
  const std::string rendered = ClientSettingsFile::render(*made, 9000);
  // Builds a usable file from `rendered` with one member replaced and a hand-added `storeHost`,
  // whose survival marks the cases that keep other members.
  auto withMember = [&](const char* key, const std::string& value) {
    auto settings = nlohmann::ordered_json::parse(rendered);
    settings[key] = value;
    settings["storeHost"] = "store.example.org";
    return settings.dump(2) + "\n";
  };
  // A well-formed key of another pair, so it is refused as not this service's key rather than as
  // damaged.
  const std::string otherKey =
      security::base64Encode(security::generateRsaKeyPair(1024)->privateKeyDer);
  enum class Placed { text, fifo };
  const struct {
    const char* name;
    Placed placed;
    std::string text;
    const char* refused;
    bool keepsOthers;
  } cases[] = {
      {"not JSON", Placed::text, "{not json", "is not JSON", false},
      {"no object", Placed::text, "[1, 2]", "holds no JSON object", false},
      {"a base URL that is no text", Placed::text,
       R"({"baseURL": 8443, "apiSecret": "x", "privateKey": "y", "storeHost": "s"})",
       R"(has no text "baseURL")", false},
      {"no secret", Placed::text, R"({"baseURL": "https://127.0.0.1:9000", "privateKey": "y"})",
       R"(has no text "apiSecret")", false},
      {"plain http here", Placed::text,
       R"({"baseURL": "http://127.0.0.1:9000", "apiSecret": "x", "privateKey": "y"})",
       "names this machine over plain http", false},
      {"damaged privateKey", Placed::text, withMember("privateKey", "AAAA" + std::string(40, 'x')),
       R"(holds a damaged "privateKey")", true},
      {"another privateKey", Placed::text, withMember("privateKey", otherKey),
       R"("privateKey" that is not this service's client key)", true},
      {"hand-changed apiSecret", Placed::text, withMember("apiSecret", std::string(64, 'a')),
       R"("apiSecret" that is not this service's secret)", true},
      {"a FIFO", Placed::fifo, "", "could not be read (a FIFO)", false},
      {"past 64 KB", Placed::text, std::string(64 * 1024 + 1, ' '),
       "could not be read (larger than 65536 bytes)", false},
  };
  // The directory is emptied for each case, so the fixed kept-aside name never meets a copy left
  // by an earlier case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    if (c.placed == Placed::fifo) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      ASSERT_TRUE(DeviceDirectory::writeFileAtomically(file, c.text).ok());
    }
    auto updated = ClientSettingsFile::update(dir_, *made, 9000, 1700000000.0);
    ASSERT_TRUE(updated.ok()) << updated.error().message;
    EXPECT_EQ(updated->outcome, ClientSettingsFile::Outcome::Written);
    // Each case must give its own reason, matched as a substring of `refused`.
    EXPECT_NE(updated->refused.find(c.refused), std::string::npos) << updated->refused;
    EXPECT_EQ(updated->keptAside, file.parent_path() / "service.json.corrupt-1700000000");
    if (c.placed == Placed::fifo) {
      struct stat st {};
      // `lstat` checks that the FIFO itself was moved aside without being opened or copied.
      EXPECT_TRUE(::lstat(updated->keptAside.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    } else {
      EXPECT_EQ(fileText(updated->keptAside), c.text);
    }
    // The `apiSecret` is set back to the service's own value, so the expected text is `rendered`
    // plus the hand-added `storeHost`. This holds for the hand-changed secret case too.
    if (c.keepsOthers) {
      EXPECT_EQ(fileText(file), withMember("apiSecret", made->apiSecret));
    } else {
      EXPECT_EQ(fileText(file), rendered);
    }
  }
}

}  // namespace
}  // namespace corvane::service

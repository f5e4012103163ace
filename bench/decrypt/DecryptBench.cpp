// Response decryption against raw OpenSSL on the same blocks. The full path imports the key,
// decodes strict Base64, decrypts every block and checks UTF-8 on each call; the raw path
// only runs EVP_PKEY_decrypt over the already decoded blocks with a prepared context. Their
// ratio shows what the checks around the RSA work cost (the goal is at most 1.2).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "CorvaneShared/ResponseDecryption.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"

namespace {

using corvane::security::Bytes;

struct Fixture {
  std::string keyText;
  std::string answer;
  Bytes der;
  Bytes blocks;
  std::size_t documentSize = 0;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "decrypt_bench: %s\n", what);
  std::exit(1);
}

// A weather-like document of about 40 KB with some non-ASCII text.
std::string makeDocument() {
  std::string text = R"({"fcsthourly24short":{"forecasts":[)";
  for (int hour = 0; text.size() < 40'000; ++hour) {
    if (hour > 0) text += ',';
    text += R"({"fcst_valid_local":"2022-09-01T)" + std::to_string(hour % 24) +
            R"(:00:00+0800","wx_phrase":"Partly Cloudy","city":"东京","metric":{"temp":)" +
            std::to_string(20 + hour % 7) + R"(,"wspd":11,"rh":63}})";
  }
  text += "]}}";
  return text;
}

const Fixture& fixture() {
  static const Fixture made = [] {
    auto pair = corvane::security::generateRsaKeyPair(1024);
    if (!pair) fail("key generation failed");
    auto publicKey = corvane::security::RsaPublicKey::fromDer(pair->publicKeyDer);
    if (!publicKey) fail("public key import failed");
    const std::string document = makeDocument();
    auto blocks = corvane::security::encryptPkcs1Blocks(*publicKey, document);
    if (!blocks) fail("encryption failed");
    Fixture f;
    f.keyText = corvane::security::base64Encode(pair->privateKeyDer);
    f.answer = corvane::security::base64Encode(*blocks);
    f.der = pair->privateKeyDer;
    f.blocks = std::move(*blocks);
    f.documentSize = document.size();
    if (corvane::shared::decryptResponse(f.answer, f.keyText) != document) {
      fail("the document does not round-trip");
    }
    return f;
  }();
  return made;
}

void decryptResponseFull(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    std::string text = corvane::shared::decryptResponse(f.answer, f.keyText);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.documentSize));
}

struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

void rawOpenSslBlocks(benchmark::State& state) {
  const Fixture& f = fixture();
  const unsigned char* cursor = f.der.data();
  std::unique_ptr<EVP_PKEY, PkeyDeleter> key(
      d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(f.der.size())));
  if (!key) fail("raw key import failed");
  std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> context(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0) {
    fail("raw context set-up failed");
  }
  const auto blockSize = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
  Bytes clear(f.blocks.size());
  for (auto _ : state) {
    std::size_t total = 0;
    for (std::size_t offset = 0; offset < f.blocks.size(); offset += blockSize) {
      std::size_t length = blockSize;
      if (EVP_PKEY_decrypt(context.get(), clear.data() + total, &length, f.blocks.data() + offset,
                           blockSize) <= 0) {
        fail("raw decryption failed");
      }
      total += length;
    }
    benchmark::DoNotOptimize(clear.data());
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.documentSize));
}

// Keeps the time per iteration of each run so that main() can print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        secondsPerIteration[run.benchmark_name()] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> secondsPerIteration;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("decryptResponse/40KB", decryptResponseFull)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("rawOpenSSL/40KB", rawOpenSslBlocks)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto full = reporter.secondsPerIteration.find("decryptResponse/40KB");
  const auto raw = reporter.secondsPerIteration.find("rawOpenSSL/40KB");
  if (full != reporter.secondsPerIteration.end() && raw != reporter.secondsPerIteration.end() &&
      raw->second > 0) {
    std::printf("decryptResponse / raw OpenSSL: %.3f (goal: at most 1.2)\n",
                full->second / raw->second);
  }
  benchmark::Shutdown();
  return 0;
}

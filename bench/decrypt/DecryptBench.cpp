// Response decryption against raw OpenSSL on the same blocks, for answers the size of the
// service's: a weather answer (148 blocks) and the two air-quality answers (9 and 3 blocks).
// The full path takes the key text, decodes strict Base64, decrypts every block and checks
// UTF-8 on each call; the raw path only runs EVP_PKEY_decrypt over the already decoded blocks
// with a key and context made once.
//
// Besides Google Benchmark's own runs, main() times the two paths interleaved, round after
// round, and prints their ratio: noise on a shared machine then hits both alike. Goal: the full
// path at most 1.03 times raw OpenSSL.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneShared/ResponseDecryption.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"

namespace {

using corvane::security::Bytes;

constexpr std::size_t kClearBytesPerBlock = 117;  // 1024-bit key, PKCS #1 v1.5 padding
constexpr int kBlockCounts[] = {148, 9, 3};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "decrypt_bench: %s\n", what);
  std::exit(1);
}

struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

struct Keys {
  std::string keyText;
  Bytes der;
  Bytes publicDer;
};

const Keys& keys() {
  static const Keys made = [] {
    auto pair = corvane::security::generateRsaKeyPair(1024);
    if (!pair) fail("key generation failed");
    return Keys{corvane::security::base64Encode(pair->privateKeyDer), pair->privateKeyDer,
                pair->publicKeyDer};
  }();
  return made;
}

// A JSON-like document of exactly `blocks` full blocks, with some non-ASCII text.
std::string makeDocument(int blocks) {
  const std::size_t size = kClearBytesPerBlock * static_cast<std::size_t>(blocks);
  std::string text = R"({"forecasts":[)";
  for (int hour = 0; text.size() < size; ++hour) {
    text +=
        R"({"wx_phrase":"Partly Cloudy","city":"东京","temp":)" + std::to_string(hour % 30) + "},";
  }
  text.resize(size);
  // Keep it UTF-8: drop a multi-byte character cut at the end.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0) text.pop_back();
  text.append(size - text.size(), ' ');
  return text;
}

class Raw {
 public:
  Raw() {
    const unsigned char* cursor = keys().der.data();
    key_.reset(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(keys().der.size())));
    if (!key_) fail("raw key import failed");
    context_.reset(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!context_ || EVP_PKEY_decrypt_init(context_.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context_.get(), RSA_PKCS1_PADDING) <= 0) {
      fail("raw context set-up failed");
    }
    blockSize_ = static_cast<std::size_t>(EVP_PKEY_get_size(key_.get()));
  }

  std::size_t decrypt(const Bytes& blocks, Bytes& clear) const {
    std::size_t total = 0;
    for (std::size_t offset = 0; offset < blocks.size(); offset += blockSize_) {
      std::size_t length = blockSize_;
      if (EVP_PKEY_decrypt(context_.get(), clear.data() + total, &length, blocks.data() + offset,
                           blockSize_) <= 0) {
        fail("raw decryption failed");
      }
      total += length;
    }
    return total;
  }

 private:
  std::unique_ptr<EVP_PKEY, PkeyDeleter> key_;
  std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> context_;
  std::size_t blockSize_ = 0;
};

struct Answer {
  int blocks = 0;
  std::string text;  // Base64, as the service sends it
  Bytes ciphertext;
  std::string document;
};

const std::vector<Answer>& answers() {
  static const std::vector<Answer> made = [] {
    auto publicKey = corvane::security::RsaPublicKey::fromDer(keys().publicDer);
    if (!publicKey) fail("public key import failed");
    std::vector<Answer> out;
    for (int blocks : kBlockCounts) {
      Answer a;
      a.blocks = blocks;
      a.document = makeDocument(blocks);
      auto encrypted = corvane::security::encryptPkcs1Blocks(*publicKey, a.document);
      if (!encrypted) fail("encryption failed");
      a.ciphertext = std::move(*encrypted);
      if (a.ciphertext.size() != static_cast<std::size_t>(blocks) * 128) fail("block count");
      a.text = corvane::security::base64Encode(a.ciphertext);
      if (corvane::shared::decryptResponse(a.text, keys().keyText) != a.document) {
        fail("the document does not round-trip");
      }
      out.push_back(std::move(a));
    }
    return out;
  }();
  return made;
}

void fullPath(benchmark::State& state) {
  const Answer& a = answers()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    std::string text = corvane::shared::decryptResponse(a.text, keys().keyText);
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(std::to_string(a.blocks) + " blocks");
}

void rawOpenSsl(benchmark::State& state) {
  const Answer& a = answers()[static_cast<std::size_t>(state.range(0))];
  const Raw raw;
  Bytes clear(a.ciphertext.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw.decrypt(a.ciphertext, clear));
    benchmark::DoNotOptimize(clear.data());
  }
  state.SetLabel(std::to_string(a.blocks) + " blocks");
}

// Rounds of one full decryption then one raw; the ratio is of their sums over the same rounds.
void printInterleavedRatios() {
  using Clock = std::chrono::steady_clock;
  const Raw raw;
  for (const Answer& a : answers()) {
    Bytes clear(a.ciphertext.size());
    const int rounds = std::max(40, 6000 / a.blocks);
    Clock::duration ours{}, theirs{};
    for (int round = 0; round < rounds; ++round) {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(corvane::shared::decryptResponse(a.text, keys().keyText));
      const auto t1 = Clock::now();
      benchmark::DoNotOptimize(raw.decrypt(a.ciphertext, clear));
      const auto t2 = Clock::now();
      ours += t1 - t0;
      theirs += t2 - t1;
    }
    const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / rounds;
    const double rawMs = std::chrono::duration<double, std::milli>(theirs).count() / rounds;
    std::printf(
        "%3d blocks, interleaved x%d: decryptResponse %.3f ms, raw OpenSSL %.3f ms, "
        "ratio %.3f (goal: at most 1.03)\n",
        a.blocks, rounds, oursMs, rawMs, oursMs / rawMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (std::size_t i = 0; i < std::size(kBlockCounts); ++i) {
    const std::string blocks = std::to_string(kBlockCounts[i]);
    benchmark::RegisterBenchmark(("decryptResponse/" + blocks).c_str(), fullPath)
        ->Arg(static_cast<int>(i))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("rawOpenSSL/" + blocks).c_str(), rawOpenSsl)
        ->Arg(static_cast<int>(i))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printInterleavedRatios();
  return 0;
}

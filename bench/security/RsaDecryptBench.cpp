// Decrypting a 40 KB document: our whole path (key text decoded and imported on every call,
// strict Base64, key-sized blocks, UTF-8 check) against raw OpenSSL decrypting the same blocks
// with a key and context made once. The ratio is printed at the end; the goal is at most 1.2.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPrivateKey.h"
#include "platform/security/RsaPublicKey.h"
#include "platform/security/Utf8.h"

namespace {

using namespace corvane::security;

// Built once and shared by both benchmarks and printRatio, so all of them decrypt the same
// ciphertext with the same key.
struct Fixture {
  std::string keyText;  // Base64 of the PKCS #8 key, with line breaks as configured text may have
  std::string responseText;  // Base64 of the blocks
  Bytes ciphertext;
  Bytes privateDer;
  // Length of the clear document; a result of any other size counts as a failed decryption.
  std::size_t clearSize = 0;

  Fixture() {
    // A 1024-bit key gives 128-byte blocks. PKCS #1 padding takes 11 bytes of each, which leaves
    // the 117 clear bytes per block used below.
    auto pair = generateRsaKeyPair(1024).value();
    privateDer = pair.privateKeyDer;
    std::string encoded = base64Encode(pair.privateKeyDer);
    // Wrapped at 64 characters, which is why ours reads the key text with the lenient decoder,
    // while the unwrapped response text goes through the strict one.
    for (std::size_t i = 0; i < encoded.size(); i += 64) keyText += encoded.substr(i, 64) + "\n";
    std::string document = "{\"forecasts\":[";
    // Records are appended until the text reaches 40960 bytes; each record holds a multi-byte
    // UTF-8 sequence, so the UTF-8 check meets non-ASCII bytes.
    while (document.size() < 40 * 1024) {
      document += "{\"temp\":23.5,\"phrase_32char\":\"Partly Cloudy \xe6\x99\xb4\",\"pop\":20},";
    }
    document += "{}]}";
    clearSize = document.size();
    auto pub = RsaPublicKey::fromDer(pair.publicKeyDer).value();
    // Because 117 x 350 = 40950 is below 40960, the document takes at least 351 blocks, which is
    // at least 44928 bytes of ciphertext.
    ciphertext = encryptPkcs1Blocks(pub, document, 117).value();
    responseText = base64Encode(ciphertext);
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

// Every step, including decoding and importing the key, runs on each call. Any failure returns an
// empty string, which callers catch because its size differs from clearSize.
std::string ours(const Fixture& f) {
  auto der = base64DecodeLenient(f.keyText);
  if (!der) return {};
  auto key = RsaPrivateKey::fromDer(*der);
  if (!key) return {};
  auto cipher = base64DecodeStrict(f.responseText);
  if (!cipher) return {};
  auto clear = key->decryptBlocks(*cipher);
  if (!clear || !isValidUtf8(*clear)) return {};
  return std::string(clear->begin(), clear->end());
}

// The key is imported and the context set up once, outside any timing; the destructor frees the
// context before the key.
struct Raw {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* context = nullptr;
  Raw() {
    const unsigned char* cursor = fixture().privateDer.data();
    key = d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(fixture().privateDer.size()));
    context = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    EVP_PKEY_decrypt_init(context);
    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
  }
  ~Raw() {
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
  }
};

// Steps through the ciphertext 128 bytes at a time. length starts as the room left in out and
// comes back as the clear bytes of that block, so total sums the clear text. out is as large as
// the ciphertext, and no block yields more than 128 bytes.
std::size_t raw(const Raw& r, const Bytes& ciphertext, Bytes& out) {
  std::size_t total = 0;
  for (std::size_t offset = 0; offset < ciphertext.size(); offset += 128) {
    std::size_t length = out.size() - total;
    EVP_PKEY_decrypt(r.context, out.data() + total, &length, ciphertext.data() + offset, 128);
    total += length;
  }
  return total;
}

double gOurs = 0, gRaw = 0;

void BM_OurDecryptionPath(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto text = ours(f);
    if (text.size() != f.clearSize) state.SkipWithError("decryption failed");
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.clearSize));
}
BENCHMARK(BM_OurDecryptionPath)->Unit(benchmark::kMillisecond);

void BM_RawOpenSslBlocks(benchmark::State& state) {
  const auto& f = fixture();
  Raw r;
  Bytes out(f.ciphertext.size());
  for (auto _ : state) {
    auto total = raw(r, f.ciphertext, out);
    if (total != f.clearSize) state.SkipWithError("decryption failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.clearSize));
}
BENCHMARK(BM_RawOpenSslBlocks)->Unit(benchmark::kMillisecond);

// Interleaved timing of both for the printed ratio, so that machine noise hits both alike.
void printRatio() {
  const auto& f = fixture();
  Raw r;
  Bytes out(f.ciphertext.size());
  using Clock = std::chrono::steady_clock;
  // For each of the 20 rounds, ours and raw run back to back. The printed figure is the ratio of
  // the summed seconds; 0.24 s against 0.20 s, for example, prints 1.200.
  for (int round = 0; round < 20; ++round) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(ours(f));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(raw(r, f.ciphertext, out));
    auto t2 = Clock::now();
    gOurs += std::chrono::duration<double>(t1 - t0).count();
    gRaw += std::chrono::duration<double>(t2 - t1).count();
  }
  std::printf("decryption of a %zu-byte document: ours / raw OpenSSL = %.3f (goal <= 1.2)\n",
              f.clearSize, gOurs / gRaw);
}

}  // namespace

// A main of its own, so that printRatio runs after the library has reported its benchmarks.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio();
  return 0;
}

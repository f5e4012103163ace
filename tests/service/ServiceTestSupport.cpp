/*
 * Test helpers built on OpenSSL and zlib. They generate an RSA key, decrypt a base64 answer made
 * of fixed-size RSA blocks, and produce a gzip stream of a given number of zero bytes.
 */
#include "tests/service/ServiceTestSupport.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace corvane::service::testing {

security::PkeyHandle makeClientKey() {
  // A 1024-bit key makes each ciphertext block 128 bytes.
  return security::PkeyHandle(EVP_RSA_gen(1024));
}

std::string decryptWithOpenSsl(const std::string& base64, EVP_PKEY* key, std::size_t* blocks) {
  // Base64 whose length is not a multiple of 4 is refused with an empty result.
  if (base64.size() % 4 != 0) return "";
  std::vector<unsigned char> raw(base64.size() / 4 * 3 + 1);
  int decoded = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                static_cast<int>(base64.size()));
  if (decoded < 0) return "";
  std::size_t length = static_cast<std::size_t>(decoded);
  // EVP_DecodeBlock keeps the bytes that the "=" padding stands for; drop them.
  if (!base64.empty() && base64.back() == '=') --length;
  if (base64.size() > 1 && base64[base64.size() - 2] == '=') --length;

  const std::size_t k = static_cast<std::size_t>(EVP_PKEY_get_size(key));
  // The data must be whole blocks of the key's size; otherwise the result is empty.
  if (length % k != 0) return "";
  security::PkeyContextHandle ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return "";
  std::string plain;
  std::vector<unsigned char> out(k);
  // Each block is decrypted separately with PKCS#1 v1.5 padding, and its variable-length plaintext
  // is appended in order.
  for (std::size_t at = 0; at < length; at += k) {
    std::size_t outLength = k;
    // Any block that fails to decrypt discards everything and returns "".
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLength, raw.data() + at, k) <= 0) return "";
    plain.append(reinterpret_cast<const char*>(out.data()), outLength);
  }
  // The block count is written only on success.
  if (blocks) *blocks = length / k;
  return plain;
}

std::string gzipOfZeros(std::size_t size) {
  z_stream stream{};
  // Window bits of 15 + 16 select the gzip wrapper rather than raw zlib.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string zeros(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  // For size = 3 MiB + 1, the loop feeds three full MiB and then a single byte.
  for (std::size_t fed = 0; fed < size; fed += zeros.size()) {
    stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(std::min(zeros.size(), size - fed));
    // Only the round that reaches size flushes with Z_FINISH, which writes the gzip trailer.
    const int flush = fed + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace corvane::service::testing

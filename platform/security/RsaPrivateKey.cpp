#include "platform/security/RsaPrivateKey.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "platform/security/OpenSslSupport.h"

namespace corvane::security {

using detail::cryptoError;

RsaPrivateKey::RsaPrivateKey(PkeyHandle key, PkeyContextHandle context, std::size_t blockSize)
    : key_(std::move(key)), context_(std::move(context)), blockSize_(blockSize) {}

RsaPrivateKey::RsaPrivateKey(RsaPrivateKey&&) noexcept = default;
RsaPrivateKey& RsaPrivateKey::operator=(RsaPrivateKey&&) noexcept = default;
RsaPrivateKey::~RsaPrivateKey() = default;

foundation::Result<RsaPrivateKey> RsaPrivateKey::fromDer(std::span<const std::uint8_t> der) {
  if (der.empty()) return cryptoError("the private key is empty");
  // d2i_AutoPrivateKey reads a PKCS #8 PrivateKeyInfo as well as a traditional PKCS #1 key.
  const unsigned char* cursor = der.data();
  PkeyHandle key(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(der.size())));
  if (!key) return cryptoError("the private key could not be read");
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
    return cryptoError("the private key is not an RSA key");
  }
  const int size = EVP_PKEY_get_size(key.get());
  if (size <= 11) return cryptoError("the private key is too small");

  // One context for every block: initialising it costs more than a small block's decryption.
  PkeyContextHandle context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0) {
    return cryptoError("the RSA decryption could not be prepared");
  }
#if OPENSSL_VERSION_NUMBER >= 0x30200000L
  // From 3.2 on, bad PKCS #1 v1.5 padding yields pseudo-random bytes instead of an error
  // ("implicit rejection"). A wrong key or a damaged response must fail here.
  if (EVP_PKEY_CTX_ctrl_str(context.get(), "rsa_pkcs1_implicit_rejection", "0") <= 0) {
    return cryptoError("the RSA decryption could not be prepared");
  }
#endif
  return RsaPrivateKey(std::move(key), std::move(context), static_cast<std::size_t>(size));
}

bool RsaPrivateKey::decryptInto(const std::uint8_t* block, Bytes& out) {
  const std::size_t offset = out.size();
  out.resize(offset + blockSize_);
  std::size_t length = blockSize_;
  if (EVP_PKEY_decrypt(context_.get(), out.data() + offset, &length, block, blockSize_) <= 0 ||
      length > blockSize_ - 11) {
    out.resize(offset);
    return false;
  }
  out.resize(offset + length);
  return true;
}

foundation::Result<Bytes> RsaPrivateKey::decryptBlock(std::span<const std::uint8_t> block) {
  // OpenSSL takes a shorter input as a number with leading zeros and may decrypt it; a block
  // is only valid at exactly the modulus length.
  if (block.size() != blockSize_) return cryptoError("the RSA block has the wrong size");
  Bytes out;
  if (!decryptInto(block.data(), out)) return cryptoError("the RSA block did not decrypt");
  return out;
}

foundation::Result<Bytes> RsaPrivateKey::decryptBlocks(std::span<const std::uint8_t> ciphertext) {
  if (ciphertext.size() % blockSize_ != 0) {
    return cryptoError("the ciphertext is not a whole number of RSA blocks");
  }
  Bytes out;
  out.reserve(ciphertext.size() / blockSize_ * (blockSize_ - 11));
  for (std::size_t offset = 0; offset < ciphertext.size(); offset += blockSize_) {
    if (!decryptInto(ciphertext.data() + offset, out)) {
      return cryptoError("an RSA block did not decrypt");
    }
  }
  return out;
}

}  // namespace corvane::security

#include "service/ResponseCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <optional>
#include <span>

#include "platform/security/RsaPublicKey.h"

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

Result<ResponseCipher> ResponseCipher::fromKey(EVP_PKEY* key) {
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
    return makeError(ErrorKind::Crypto, "the client key is not an RSA key");
  // Keep only the public half, so the answering threads never touch the private key.
  unsigned char* der = nullptr;
  int length = i2d_PUBKEY(key, &der);
  if (length <= 0) return makeError(ErrorKind::Crypto, "cannot export the public key");
  security::Bytes publicKeyDer(der, der + length);
  OPENSSL_free(der);
  auto publicKey = security::RsaPublicKey::fromDer(publicKeyDer);
  if (!publicKey) return publicKey.error();
  return ResponseCipher(std::move(publicKeyDer), publicKey->blockSize());
}

Result<std::string> ResponseCipher::encrypt(std::string_view plain) const {
  // A key object serves one thread at a time, and importing one costs about a fifth of an
  // answer's encryption: each thread imports the key once and keeps it for the next answers.
  // The DER is the key's identity, so a thread that serves another cipher imports anew.
  struct ThreadKey {
    security::Bytes der;
    std::optional<security::RsaPublicKey> key;
  };
  thread_local ThreadKey cached;
  if (!cached.key || cached.der != publicKeyDer_) {
    auto key = security::RsaPublicKey::fromDer(publicKeyDer_);
    if (!key) return key.error();
    cached.key.emplace(std::move(key).value());
    cached.der = publicKeyDer_;
  }
  // The blocks go to a buffer the thread keeps, so an answer allocates only its text. One
  // outsized answer does not keep its buffer.
  constexpr std::size_t kKeptBlockBytes = 256 * 1024;
  thread_local security::Bytes blocks;
  const std::span<const std::uint8_t> clear(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                            plain.size());
  auto done = security::encryptPkcs1BlocksInto(*cached.key, clear, maxPieceSize(), blocks);
  Result<std::string> text = done.ok() ? Result<std::string>(security::base64Encode(blocks))
                                       : Result<std::string>(done.error());
  if (blocks.capacity() > kKeptBlockBytes) security::Bytes().swap(blocks);
  return text;
}

}  // namespace corvane::service

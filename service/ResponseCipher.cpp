#include "service/ResponseCipher.h"

#include <openssl/encoder.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <span>
#include <vector>

#include "platform/security/Base64.h"

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

std::string bioContents(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

ResponseCipher::ResponseCipher(PkeyPtr key, std::size_t blockSize)
    : publicKey_(key.release(), PkeyDeleter{}), blockSize_(blockSize) {}

Result<ResponseCipher> ResponseCipher::fromKey(EVP_PKEY* key) {
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
    return makeError(ErrorKind::Crypto, "the client key is not an RSA key");
  // Keep only the public half, so the answering threads never touch the private key.
  unsigned char* der = nullptr;
  int length = i2d_PUBKEY(key, &der);
  if (length <= 0) return makeError(ErrorKind::Crypto, "cannot export the public key");
  const unsigned char* cursor = der;
  PkeyPtr publicKey(d2i_PUBKEY(nullptr, &cursor, length));
  OPENSSL_free(der);
  if (!publicKey) return makeError(ErrorKind::Crypto, "cannot import the public key");
  int size = EVP_PKEY_get_size(publicKey.get());
  if (size <= 11) return makeError(ErrorKind::Crypto, "the client key is too small");
  return ResponseCipher(std::move(publicKey), static_cast<std::size_t>(size));
}

Result<std::string> ResponseCipher::encrypt(std::string_view plain) const {
  PkeyContextPtr ctx(EVP_PKEY_CTX_new(publicKey_.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return makeError(ErrorKind::Crypto, "cannot set up the encryption");

  std::size_t pieces = (plain.size() + maxPieceSize() - 1) / maxPieceSize();
  std::vector<unsigned char> blocks(pieces * blockSize_);
  for (std::size_t i = 0; i < pieces; ++i) {
    std::size_t offset = i * maxPieceSize();
    std::size_t length = std::min(maxPieceSize(), plain.size() - offset);
    std::size_t outLength = blockSize_;
    if (EVP_PKEY_encrypt(ctx.get(), blocks.data() + i * blockSize_, &outLength,
                         reinterpret_cast<const unsigned char*>(plain.data() + offset),
                         length) <= 0 ||
        outLength != blockSize_)
      return makeError(ErrorKind::Crypto, "cannot encrypt a block");
  }
  return security::base64Encode(std::span<const std::uint8_t>(blocks.data(), blocks.size()));
}

}  // namespace corvane::service

#pragma once

#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/security/Base64.h"
#include "platform/security/OpenSslHandles.h"

namespace corvane::service {

// Encrypts answers the way the clients decrypt them: the UTF-8 text cut into pieces of at
// most (key size - 11) bytes, each piece one RSAES-PKCS1-v1_5 block under the client's
// public key, the blocks concatenated and written as standard Base64 on one line. The blocks
// are made by platform/security (RsaPublicKey). Holds the public key; encrypt() is
// thread-safe.
class ResponseCipher {
 public:
  // Takes the client's key (private or public); only its public half is kept.
  static foundation::Result<ResponseCipher> fromKey(EVP_PKEY* key);

  foundation::Result<std::string> encrypt(std::string_view plain) const;
  // Bytes per RSA block (128 for the 1024-bit key) and the largest piece (117).
  std::size_t blockSize() const { return blockSize_; }
  std::size_t maxPieceSize() const { return blockSize_ - 11; }

 private:
  ResponseCipher(security::Bytes publicKeyDer, std::size_t blockSize)
      : publicKeyDer_(std::move(publicKeyDer)), blockSize_(blockSize) {}
  security::Bytes publicKeyDer_;  // SubjectPublicKeyInfo
  std::size_t blockSize_;
};

}  // namespace corvane::service

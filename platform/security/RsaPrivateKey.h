#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/Result.h"
#include "platform/security/Base64.h"
#include "platform/security/OpenSslHandles.h"

namespace corvane::security {

// An RSA private key for PKCS #1 v1.5 decryption (RSAES-PKCS1-v1_5) in key-sized blocks.
// Owns its OpenSSL key and one decryption context, reused for every block. Movable, not
// copyable. One thread at a time may use a key object; separate objects are independent.
// Failures come back as ErrorKind::Crypto and never hold key material.
class RsaPrivateKey {
 public:
  // Imports DER bytes holding either a PKCS #8 PrivateKeyInfo (rsaEncryption) or a bare
  // PKCS #1 RSAPrivateKey. Any other key type, or bytes that are not such a key, fail.
  static foundation::Result<RsaPrivateKey> fromDer(std::span<const std::uint8_t> der);

  RsaPrivateKey(RsaPrivateKey&&) noexcept;
  RsaPrivateKey& operator=(RsaPrivateKey&&) noexcept;
  ~RsaPrivateKey();

  // The modulus length in bytes (128 for a 1024-bit key): the size of every ciphertext block.
  std::size_t blockSize() const { return blockSize_; }

  // Decrypts one block: exactly blockSize() bytes (a shorter or longer block fails, even
  // though it might read as a smaller number), giving 0 to blockSize()-11 clear bytes. Bad
  // padding fails; it never yields substitute bytes.
  foundation::Result<Bytes> decryptBlock(std::span<const std::uint8_t> block);

  // Decrypts a concatenation of blocks and joins their clear bytes. The length must be a
  // multiple of blockSize() (so the last block is whole too) and every block must decrypt;
  // otherwise the whole call fails with no partial result. No bytes give no bytes.
  foundation::Result<Bytes> decryptBlocks(std::span<const std::uint8_t> ciphertext);

 private:
  RsaPrivateKey(PkeyHandle key, PkeyContextHandle context, std::size_t blockSize);
  // Decrypts one whole block into `out` (appending); false on failure.
  bool decryptInto(const std::uint8_t* block, Bytes& out);

  PkeyHandle key_;
  PkeyContextHandle context_;
  std::size_t blockSize_ = 0;
};

}  // namespace corvane::security

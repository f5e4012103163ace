#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/security/Base64.h"
#include "platform/security/OpenSslHandles.h"

namespace corvane::security {

// An RSA public key for PKCS #1 v1.5 encryption: the service side of the response format and
// the tests' way of making documents. Owns its OpenSSL key and one encryption context.
// Movable, not copyable; one thread at a time per object.
class RsaPublicKey {
 public:
  // Imports a DER SubjectPublicKeyInfo (rsaEncryption) or a bare PKCS #1 RSAPublicKey.
  static foundation::Result<RsaPublicKey> fromDer(std::span<const std::uint8_t> der);

  RsaPublicKey(RsaPublicKey&&) noexcept;
  RsaPublicKey& operator=(RsaPublicKey&&) noexcept;
  ~RsaPublicKey();

  // The modulus length in bytes; every block this key makes has this size.
  std::size_t blockSize() const { return blockSize_; }
  // The most clear bytes one block can carry: blockSize() - 11.
  std::size_t maxPieceSize() const { return blockSize_ - 11; }

  // Encrypts one piece of 0 to maxPieceSize() bytes into one block (random padding).
  foundation::Result<Bytes> encryptBlock(std::span<const std::uint8_t> piece);
  // The same into `block`, which holds exactly blockSize() bytes.
  foundation::Status encryptBlock(std::span<const std::uint8_t> piece,
                                  std::span<std::uint8_t> block);

 private:
  RsaPublicKey(PkeyHandle key, PkeyContextHandle context, std::size_t blockSize);

  PkeyHandle key_;
  PkeyContextHandle context_;
  std::size_t blockSize_ = 0;
};

// Cuts `clear` into consecutive pieces of `pieceSize` bytes (the last may be shorter),
// encrypts each into one block and concatenates the blocks. A pieceSize of 0 or above the
// key's maxPieceSize() fails (ErrorKind::InvalidInput). No bytes give no blocks.
foundation::Result<Bytes> encryptPkcs1Blocks(RsaPublicKey& key, std::span<const std::uint8_t> clear,
                                             std::size_t pieceSize = 117);
foundation::Result<Bytes> encryptPkcs1Blocks(RsaPublicKey& key, std::string_view clear,
                                             std::size_t pieceSize = 117);
// The same into `blocks`, whose old content is replaced: a caller that keeps the vector
// encrypts without allocating once it has grown to its usual size.
foundation::Status encryptPkcs1BlocksInto(RsaPublicKey& key, std::span<const std::uint8_t> clear,
                                          std::size_t pieceSize, Bytes& blocks);

}  // namespace corvane::security

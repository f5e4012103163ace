/*
 * Imports an RSA public key from DER and encrypts with PKCS #1 v1.5 padding. fromDer prepares one
 * encryption context that every later call reuses. The span overload of encryptBlock writes one
 * block into caller memory. encryptPkcs1BlocksInto sizes its output vector once and fills it block
 * by block. The remaining overloads only wrap these two.
 */
#include "platform/security/RsaPublicKey.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "platform/security/OpenSslSupport.h"

namespace corvane::security {

using detail::cryptoError;

RsaPublicKey::RsaPublicKey(PkeyHandle key, PkeyContextHandle context, std::size_t blockSize)
    : key_(std::move(key)), context_(std::move(context)), blockSize_(blockSize) {}

RsaPublicKey::RsaPublicKey(RsaPublicKey&&) noexcept = default;
RsaPublicKey& RsaPublicKey::operator=(RsaPublicKey&&) noexcept = default;
RsaPublicKey::~RsaPublicKey() = default;

foundation::Result<RsaPublicKey> RsaPublicKey::fromDer(std::span<const std::uint8_t> der) {
  if (der.empty()) return cryptoError("the public key is empty");
  const long length = static_cast<long>(der.size());
  const unsigned char* cursor = der.data();
  // SubjectPublicKeyInfo is tried first. The d2i call advances the cursor, so it is rewound before
  // the bare PKCS #1 attempt.
  PkeyHandle key(d2i_PUBKEY(nullptr, &cursor, length));
  if (!key) {
    cursor = der.data();
    key.reset(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, length));
  }
  if (!key) return cryptoError("the public key could not be read");
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
    return cryptoError("the public key is not an RSA key");
  }
  const int size = EVP_PKEY_get_size(key.get());
  // PKCS #1 v1.5 padding takes 11 bytes of each block, so a modulus of 11 bytes or fewer leaves no
  // room for clear bytes.
  if (size <= 11) return cryptoError("the public key is too small");
  PkeyContextHandle context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0) {
    return cryptoError("the RSA encryption could not be prepared");
  }
  // The error paths above already clear through cryptoError; this clears the records a failed
  // first parse left behind when the second parse succeeded.
  ERR_clear_error();  // the first parse attempt may have queued records
  return RsaPublicKey(std::move(key), std::move(context), static_cast<std::size_t>(size));
}

foundation::Result<Bytes> RsaPublicKey::encryptBlock(std::span<const std::uint8_t> piece) {
  // Sized to blockSize_ so that the size check of the span overload passes.
  Bytes block(blockSize_);
  if (auto done = encryptBlock(piece, block); !done.ok()) return done.error();
  return block;
}

foundation::Status RsaPublicKey::encryptBlock(std::span<const std::uint8_t> piece,
                                              std::span<std::uint8_t> block) {
  // maxPieceSize is blockSize-11, which is 117 for a 128-byte (1024-bit) modulus and matches the
  // default pieceSize.
  if (piece.size() > maxPieceSize()) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                 "the piece is too long for one RSA block");
  }
  std::size_t length = block.size();
  // The result must fill the block exactly; a shorter one would leave stale bytes in the block.
  if (block.size() != blockSize_ ||
      EVP_PKEY_encrypt(context_.get(), block.data(), &length, piece.data(), piece.size()) <= 0 ||
      length != blockSize_) {
    return cryptoError("the RSA block could not be encrypted");
  }
  return foundation::ok();
}

foundation::Status encryptPkcs1BlocksInto(RsaPublicKey& key, std::span<const std::uint8_t> clear,
                                          std::size_t pieceSize, Bytes& blocks) {
  if (pieceSize == 0 || pieceSize > key.maxPieceSize()) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                 "the piece size does not fit the RSA key");
  }
  // Rounds up: 250 bytes with pieces of 117 give 3 pieces (117, 117 and 16) and 3*128 = 384 output
  // bytes. Empty clear text gives 0 pieces and an empty vector.
  const std::size_t count = (clear.size() + pieceSize - 1) / pieceSize;
  // Resizing keeps the vector's capacity, so a reused vector of the usual size needs no
  // allocation.
  blocks.resize(count * key.blockSize());
  std::span<std::uint8_t> out(blocks);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = i * pieceSize;
    auto done = key.encryptBlock(clear.subspan(offset, std::min(pieceSize, clear.size() - offset)),
                                 out.subspan(i * key.blockSize(), key.blockSize()));
    if (!done.ok()) return done.error();
  }
  return foundation::ok();
}

foundation::Result<Bytes> encryptPkcs1Blocks(RsaPublicKey& key, std::span<const std::uint8_t> clear,
                                             std::size_t pieceSize) {
  Bytes out;
  if (auto done = encryptPkcs1BlocksInto(key, clear, pieceSize, out); !done.ok())
    return done.error();
  return out;
}

// Reinterprets the characters as bytes and encrypts them unchanged.
foundation::Result<Bytes> encryptPkcs1Blocks(RsaPublicKey& key, std::string_view clear,
                                             std::size_t pieceSize) {
  return encryptPkcs1Blocks(key,
                            std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(clear.data()), clear.size()),
                            pieceSize);
}

}  // namespace corvane::security

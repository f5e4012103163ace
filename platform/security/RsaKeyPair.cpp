/*
 * Generates an RSA key pair with OpenSSL and serialises it to DER: the private half as PKCS #8 and
 * the public half as SubjectPublicKeyInfo. Both encodings go through one helper that copies
 * OpenSSL's buffer and then frees it.
 */
#include "platform/security/RsaKeyPair.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/security/OpenSslHandles.h"
#include "platform/security/OpenSslSupport.h"

namespace corvane::security {

namespace {

struct Pkcs8Deleter {
  void operator()(PKCS8_PRIV_KEY_INFO* info) const { PKCS8_PRIV_KEY_INFO_free(info); }
};

// Copies what an i2d_* function writes; false when it writes nothing.
template <class Encode>
bool encodeDer(Encode encode, Bytes& out) {
  // Given a pointer to a null buffer, the i2d function allocates the output itself, which is why
  // it is copied and then released with OPENSSL_free.
  unsigned char* buffer = nullptr;
  int length = encode(&buffer);
  if (length <= 0 || !buffer) return false;
  out.assign(buffer, buffer + length);
  OPENSSL_free(buffer);
  return true;
}

}  // namespace

foundation::Result<RsaKeyPairDer> generateRsaKeyPair(int bits) {
  if (bits < 512) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                 "the RSA key size is too small");
  }
  // The handle frees the key on every return path below, including the error paths.
  PkeyHandle key(EVP_RSA_gen(static_cast<unsigned>(bits)));
  if (!key) return detail::cryptoError("the RSA key pair could not be generated");
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, Pkcs8Deleter> info(EVP_PKEY2PKCS8(key.get()));
  RsaKeyPairDer pair;
  // The checks short-circuit, so the first failure skips the remaining encodings and all of them
  // report the same Crypto error.
  if (!info ||
      !encodeDer([&](unsigned char** out) { return i2d_PKCS8_PRIV_KEY_INFO(info.get(), out); },
                 pair.privateKeyDer) ||
      !encodeDer([&](unsigned char** out) { return i2d_PUBKEY(key.get(), out); },
                 pair.publicKeyDer)) {
    return detail::cryptoError("the RSA key pair could not be encoded");
  }
  return pair;
}

}  // namespace corvane::security

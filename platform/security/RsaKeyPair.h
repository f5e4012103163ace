#pragma once

#include "platform/base/Result.h"
#include "platform/security/Base64.h"

namespace corvane::security {

// A fresh RSA key pair in DER: the private half as a PKCS #8 PrivateKeyInfo, the public half
// as a SubjectPublicKeyInfo. For tests and for the local service's first start; a real
// client's key is a setting, never generated or stored by the app.
struct RsaKeyPairDer {
  Bytes privateKeyDer;
  Bytes publicKeyDer;
};

// Generates a key pair with public exponent 65537. `bits` below 512 fails
// (ErrorKind::InvalidInput); an OpenSSL failure gives ErrorKind::Crypto.
foundation::Result<RsaKeyPairDer> generateRsaKeyPair(int bits = 1024);

}  // namespace corvane::security

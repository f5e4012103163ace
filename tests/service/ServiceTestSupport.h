#pragma once

#include <cstddef>
#include <string>

#include "platform/security/OpenSslHandles.h"

namespace corvane::service::testing {

// A fresh 1024-bit RSA key pair, the size the clients carry.
security::PkeyHandle makeClientKey();

// Undoes an answer with OpenSSL alone: strict Base64, then every 128-byte block decrypted
// with PKCS #1 v1.5 padding. Empty on any failure; `blocks` receives the block count.
std::string decryptWithOpenSsl(const std::string& base64, EVP_PKEY* key,
                               std::size_t* blocks = nullptr);

// gzip of `size` zero bytes: a small body that inflates a thousandfold.
std::string gzipOfZeros(std::size_t size);

}  // namespace corvane::service::testing

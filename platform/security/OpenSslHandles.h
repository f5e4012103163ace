#pragma once

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_pkey_ctx_st EVP_PKEY_CTX;

namespace corvane::security {

// Owning handles for the OpenSSL objects the key classes keep. They never leave this layer.
struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
struct PkeyContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const;
};
using PkeyHandle = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyContextHandle = std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter>;

}  // namespace corvane::security

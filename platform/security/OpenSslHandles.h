#pragma once

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_pkey_ctx_st EVP_PKEY_CTX;
typedef struct x509_st X509;
typedef struct bio_st BIO;

namespace corvane::security {

// Owning handles for OpenSSL objects: the key classes' keys and contexts, and the local
// service's certificate work. Each frees its object with the matching OpenSSL call; a handle
// never leaves the code that works with OpenSSL.
struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
struct PkeyContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const;
};
struct X509Deleter {
  void operator()(X509* certificate) const;
};
struct BioDeleter {
  void operator()(BIO* bio) const;
};
using PkeyHandle = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyContextHandle = std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter>;
using X509Handle = std::unique_ptr<X509, X509Deleter>;
using BioHandle = std::unique_ptr<BIO, BioDeleter>;

}  // namespace corvane::security

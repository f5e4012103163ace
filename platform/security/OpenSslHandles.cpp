/*
 * Defines the deleters for the OpenSSL owning handles out of line, so the header only needs
 * forward declarations of the OpenSSL types.
 */
#include "platform/security/OpenSslHandles.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace corvane::security {

void PkeyDeleter::operator()(EVP_PKEY* key) const {
  EVP_PKEY_free(key);
}
void PkeyContextDeleter::operator()(EVP_PKEY_CTX* context) const {
  EVP_PKEY_CTX_free(context);
}
void X509Deleter::operator()(X509* certificate) const {
  X509_free(certificate);
}
void BioDeleter::operator()(BIO* bio) const {
  BIO_free(bio);
}

}  // namespace corvane::security

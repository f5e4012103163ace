#include "platform/security/OpenSslHandles.h"

#include <openssl/evp.h>

namespace corvane::security {

void PkeyDeleter::operator()(EVP_PKEY* key) const {
  EVP_PKEY_free(key);
}
void PkeyContextDeleter::operator()(EVP_PKEY_CTX* context) const {
  EVP_PKEY_CTX_free(context);
}

}  // namespace corvane::security

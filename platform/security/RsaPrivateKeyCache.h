#pragma once

#include <cstdint>
#include <string_view>

#include "platform/security/RsaPrivateKey.h"

namespace corvane::security {

// The private key of a configured key text, imported once and kept: importing costs as much
// as decrypting a few blocks, and an answer of the service is often only three. Each thread
// keeps the key of the last text it asked for (an RsaPrivateKey is used by one thread at a
// time), so a changed setting imports anew and no lock is taken.
class RsaPrivateKeyCache {
 public:
  // The key of `keyText`, Base64 of the DER key (characters outside the alphabet, such as
  // line breaks, are ignored); nullptr when it does not decode or import. Valid on the calling
  // thread until its next call.
  static RsaPrivateKey* forText(std::string_view keyText);

  // Imports made in this process so far (tests).
  static std::uint64_t importCount();
};

}  // namespace corvane::security

#pragma once

#include <openssl/err.h>

#include "platform/base/Result.h"

namespace corvane::security::detail {

// A Crypto error with our own message. OpenSSL's queued error records are dropped so that
// they neither pile up in the thread's queue nor leak into a later, unrelated report.
inline foundation::Error cryptoError(const char* message) {
  ERR_clear_error();
  return foundation::makeError(foundation::ErrorKind::Crypto, message);
}

}  // namespace corvane::security::detail

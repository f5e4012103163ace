#pragma once

#include <string>

#include "platform/security/Base64.h"

namespace corvane::security {

// The bytes as text, one character each.
inline std::string asString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace corvane::security

#include "CorvaneShared/ResponseDecryption.h"

#include "platform/security/Base64.h"
#include "platform/security/RsaPrivateKeyCache.h"
#include "platform/security/Utf8.h"

namespace corvane::shared {

std::string decryptResponse(std::string_view answer, std::string_view privateKeyBase64) {
  if (answer.empty()) return {};
  security::RsaPrivateKey* key = security::RsaPrivateKeyCache::forText(privateKeyBase64);
  if (!key) return {};
  const auto ciphertext = security::base64DecodeStrict(answer);
  if (!ciphertext) return {};
  // decryptBlocks refuses a length that is not a whole number of blocks, so a short last
  // block never reaches OpenSSL (which would read it as a smaller number and may accept it).
  const auto clear = key->decryptBlocks(*ciphertext);
  if (!clear || !security::isValidUtf8(*clear)) return {};
  return std::string(clear->begin(), clear->end());
}

std::string decryptResponse(std::string_view answer,
                            const std::function<std::string()>& privateKeyBase64) {
  if (answer.empty()) return {};
  return decryptResponse(answer, privateKeyBase64());
}

}  // namespace corvane::shared

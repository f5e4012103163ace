#include "platform/security/RsaPrivateKeyCache.h"

#include <atomic>
#include <optional>
#include <string>

namespace corvane::security {

namespace {

struct Cached {
  std::string keyText;
  RsaPrivateKey key;
};

std::atomic<std::uint64_t> gImports{0};

}  // namespace

RsaPrivateKey* RsaPrivateKeyCache::forText(std::string_view keyText) {
  thread_local std::optional<Cached> cached;
  if (cached && cached->keyText == keyText) return &cached->key;
  cached.reset();  // a text that fails to import is not kept, and neither is the old key
  const auto der = base64DecodeLenient(keyText);
  if (!der) return nullptr;
  auto key = RsaPrivateKey::fromDer(*der);
  gImports.fetch_add(1, std::memory_order_relaxed);
  if (!key) return nullptr;
  cached.emplace(Cached{std::string(keyText), std::move(key).value()});
  return &cached->key;
}

std::uint64_t RsaPrivateKeyCache::importCount() {
  return gImports.load(std::memory_order_relaxed);
}

}  // namespace corvane::security

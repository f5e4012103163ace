/*
 * Fills a UUID's 16 bytes from a per-thread 64-bit Mersenne Twister, stamps the version and
 * variant bits, and renders the bytes as upper-case hex in 8-4-4-4-12 groups.
 */
#include "platform/foundation/UUID.h"

#include <random>

namespace corvane::foundation {

UUID UUID::random() {
  // A generator per thread, seeded once from the system's entropy source.
  thread_local std::mt19937_64 generator([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  UUID id;
  for (std::size_t i = 0; i < id.bytes_.size(); i += 8) {
    std::uint64_t word = generator();
    // Each 64-bit word fills 8 bytes, least significant first, so two words cover all 16 bytes.
    for (std::size_t j = 0; j < 8; ++j)
      id.bytes_[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0f) | 0x40);  // version 4
  id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return id;
}

std::string UUID::uuidString() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, giving 32 hex digits plus 4 dashes: the 36 characters
    // reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes_[i] >> 4]);
    text.push_back(kHex[bytes_[i] & 0x0f]);
  }
  return text;
}

}  // namespace corvane::foundation

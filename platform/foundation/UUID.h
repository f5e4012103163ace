#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvane::foundation {

// A universally unique identifier: 16 bytes, made at random (version 4) or all zero. A value
// type; equal when the bytes are. Any thread.
class UUID {
 public:
  // All zero.
  UUID() = default;
  // A new random identifier (122 random bits from the system's entropy source).
  static UUID random();

  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": upper-case hex in groups of 8-4-4-4-12.
  std::string uuidString() const;

  friend bool operator==(const UUID&, const UUID&) = default;
  friend auto operator<=>(const UUID&, const UUID&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace corvane::foundation

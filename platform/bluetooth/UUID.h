#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::bluetooth {

// A Bluetooth attribute UUID. Kept as its 128-bit form in lower case
// ("0000ffe0-0000-1000-8000-00805f9b34fb"); the 16- and 32-bit short forms stand for UUIDs on
// the Bluetooth base UUID. A value type; any thread.
class UUID {
 public:
  // "FFE0", "ffe0", "0000FFE0" or the full 36-character form. nullopt for anything else.
  static std::optional<UUID> parse(std::string_view text);
  // The same for texts known to be valid (constants); an invalid text stops the program.
  explicit UUID(std::string_view text);

  // The short form in upper case ("FFE1") for UUIDs on the base UUID, else the full form in
  // upper case.
  std::string uuidString() const;
  // The full form in lower case, as BlueZ writes it.
  const std::string& fullString() const { return full_; }

  friend bool operator==(const UUID&, const UUID&) = default;

 private:
  UUID() = default;
  std::string full_;
};

}  // namespace corvane::bluetooth

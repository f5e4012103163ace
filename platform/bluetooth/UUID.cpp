/*
 * Turns the short and full text forms of a Bluetooth UUID into one lower-case 36-character form,
 * so equal UUIDs compare equal however they were written. It also turns that form back into the
 * shortest upper-case text for display.
 */
#include "platform/bluetooth/UUID.h"

#include <cctype>

#include "platform/base/Check.h"

namespace corvane::bluetooth {

namespace {

constexpr std::string_view kBaseSuffix = "-0000-1000-8000-00805f9b34fb";

bool allHex(std::string_view text) {
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<UUID> UUID::parse(std::string_view text) {
  UUID uuid;
  // A short form is padded to eight digits and placed on the base UUID: "FFE0" becomes "0000ffe0"
  // followed by the suffix.
  if ((text.size() == 4 || text.size() == 8) && allHex(text)) {
    uuid.full_ =
        lower(std::string(8 - text.size(), '0') + std::string(text)) + std::string(kBaseSuffix);
    return uuid;
  }
  if (text.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The full form needs dashes exactly at positions 8, 13, 18 and 23 and hex digits everywhere
    // else.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
      return std::nullopt;
    }
  }
  uuid.full_ = lower(text);
  return uuid;
}

UUID::UUID(std::string_view text) {
  auto parsed = parse(text);
  CORVANE_CHECK(parsed, "not a Bluetooth UUID: " + std::string(text));
  full_ = std::move(parsed->full_);
}

std::string UUID::uuidString() const {
  if (full_.size() == 36 && std::string_view(full_).substr(8) == kBaseSuffix) {
    // 16-bit UUIDs print as four digits, 32-bit ones as eight.
    const bool sixteenBit = full_.compare(0, 4, "0000") == 0;
    return upper(std::string_view(full_).substr(sixteenBit ? 4 : 0, sixteenBit ? 4 : 8));
  }
  return upper(full_);
}

}  // namespace corvane::bluetooth

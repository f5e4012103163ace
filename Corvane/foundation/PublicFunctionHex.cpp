/*
 * Converts between hexadecimal text and bytes: parseHexBytes is the one parser, which dataFromHex
 * and bytesFromHex wrap, and hexFromBytes is the one writer, which hexFromData reaches by first
 * copying a buffer into a byte list.
 */
#include "Corvane/foundation/PublicFunction.h"

namespace corvane::app {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

PublicFunction::ByteList PublicFunction::parseHexBytes(std::string_view text) {
  // Only a lower-case "0x" is a prefix; "0X12" fails on the "X".
  if (text.starts_with("0x")) text.remove_prefix(2);
  ByteList bytes;
  bytes.reserve(text.size());
  // Holds the first digit of a pair while it waits for the second; -1 means no digit is pending.
  int high = -1;
  for (char c : text) {
    const int value = hexDigitValue(c);
    // One bad character discards every byte read so far: "12zz" gives an empty list, not 12.
    if (value < 0) return {};
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  // A leftover digit stands alone as the low nibble: "abc" ends with 0C.
  if (high >= 0) bytes.push_back(static_cast<std::uint8_t>(high));
  return bytes;
}

PublicFunction::ByteBuffer PublicFunction::dataFromHex(std::string_view text) {
  const ByteList bytes = parseHexBytes(text);
  ByteBuffer data(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) data[i] = std::byte{bytes[i]};
  return data;
}

PublicFunction::ByteList PublicFunction::bytesFromHex(std::string_view text) {
  return parseHexBytes(text);
}

PublicFunction::ByteList PublicFunction::bytesFromData(const ByteBuffer& data) {
  ByteList bytes(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) bytes[i] = std::to_integer<std::uint8_t>(data[i]);
  return bytes;
}

std::string PublicFunction::hexFromBytes(const ByteList& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // The high nibble comes first: 0x3F writes "3" then "f".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::string PublicFunction::hexFromData(const ByteBuffer& data) {
  return hexFromBytes(bytesFromData(data));
}

}  // namespace corvane::app

/*
 * Decodes and encodes standard Base64 with "=" padding. Both decoders read one 256-entry table
 * that is built at compile time from the alphabet. The lenient decoder only filters its input and
 * then hands the rest to the strict one, so the strict decoder is the single place where the rules
 * are enforced. The encoder writes each 3-byte group as 4 characters into a string sized once, up
 * front.
 */
#include "platform/security/Base64.h"

#include <array>

namespace corvane::security {

namespace {

using foundation::ErrorKind;
using foundation::makeError;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

// Every entry starts as kInvalid and only the 64 alphabet characters get their index, so "=",
// spaces and line breaks all stay invalid.
constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = makeDecodeTable();

foundation::Error notBase64() {
  return makeError(ErrorKind::Parse, "the text is not Base64");
}

}  // namespace

foundation::Result<Bytes> base64DecodeStrict(std::string_view text) {
  if (text.size() % 4 != 0) return notBase64();
  Bytes out;
  if (text.empty()) return out;
  std::size_t padding = 0;
  // Only the last group may end in "=". For example, "QQ==" gives padding 2 and an output of
  // 4/4*3-2 = 1 byte. The size here is at least 4, so the index size-2 is in range.
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  // Counts the groups that carry no "="; a padded last group is decoded after the loop.
  const std::size_t full = text.size() / 4 - (padding ? 1 : 0);
  out.resize(text.size() / 4 * 3 - padding);

  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t* dst = out.data();
  for (std::size_t group = 0; group < full; ++group, in += 4, dst += 3) {
    std::uint8_t a = kDecode[in[0]], b = kDecode[in[1]], c = kDecode[in[2]], d = kDecode[in[3]];
    // Valid entries are 0 to 63, so only kInvalid sets bit 7, and one test over the OR of all four
    // catches any bad character.
    if ((a | b | c | d) & 0x80) return notBase64();
    dst[0] = static_cast<std::uint8_t>(a << 2 | b >> 4);
    dst[1] = static_cast<std::uint8_t>(b << 4 | c >> 2);
    dst[2] = static_cast<std::uint8_t>(c << 6 | d);
  }
  if (padding) {
    // The last group: "xy==" carries one byte, "xyz=" two. Any other "=" was caught above,
    // since "=" is not in the decoding table.
    std::uint8_t a = kDecode[in[0]], b = kDecode[in[1]];
    // With two "=" the third character is padding, so c stays 0 and only one byte is written.
    std::uint8_t c = padding == 1 ? kDecode[in[2]] : 0;
    if ((a | b | c) & 0x80) return notBase64();
    dst[0] = static_cast<std::uint8_t>(a << 2 | b >> 4);
    if (padding == 1) dst[1] = static_cast<std::uint8_t>(b << 4 | c >> 2);
  }
  return out;
}

foundation::Result<Bytes> base64DecodeLenient(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    // A "=" is kept even in the middle of the text, so the strict decoder still rejects it there.
    if (c == '=' || kDecode[static_cast<unsigned char>(c)] != kInvalid) kept.push_back(c);
  }
  return base64DecodeStrict(kept);
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  // Sized once and written in place: answers run to megabytes.
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  char* dst = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, dst += 4) {
    std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16 |
                      static_cast<std::uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
    dst[0] = kAlphabet[v >> 18 & 63];
    dst[1] = kAlphabet[v >> 12 & 63];
    dst[2] = kAlphabet[v >> 6 & 63];
    dst[3] = kAlphabet[v & 63];
  }
  // One leftover byte yields two characters and "=="; two leftover bytes yield three characters
  // and "=".
  std::size_t rest = bytes.size() - i;
  if (rest) {
    std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    dst[0] = kAlphabet[v >> 18 & 63];
    dst[1] = kAlphabet[v >> 12 & 63];
    dst[2] = rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    dst[3] = '=';
  }
  return out;
}

std::string base64Encode(std::string_view bytes) {
  return base64Encode(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace corvane::security

#include "Corvane/shell/UIColorHex.h"

#include <cctype>
#include <cstddef>
#include <string>

namespace corvane::app {

namespace {

bool isSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Counts characters, not bytes, so that a short text with multi-byte characters is still short.
std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // the text is upper-cased before this is used
}

// Reads one channel the way a hex scanner does: leading white space skipped, then as many hex
// digits as follow.
int scanChannel(std::string_view pair) {
  std::size_t i = 0;
  while (i < pair.size() && isSpace(pair[i])) ++i;
  int value = 0;
  for (; i < pair.size() && hexValue(pair[i]) >= 0; ++i) value = value * 16 + hexValue(pair[i]);
  return value;
}

}  // namespace

ui::Color colorWithHexString(std::string_view hexString, double alpha) {
  while (!hexString.empty() && isSpace(hexString.front())) hexString.remove_prefix(1);
  while (!hexString.empty() && isSpace(hexString.back())) hexString.remove_suffix(1);
  std::string text(hexString);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  if (characterCount(text) <= 5) return ui::Color::black();
  std::string_view digits = text;
  if (digits.substr(0, 2) == "0X") digits.remove_prefix(2);
  if (digits.substr(0, 1) == "#") digits.remove_prefix(1);
  if (characterCount(digits) != 6 || digits.size() != 6) return ui::Color::black();

  return ui::Color::rgba(scanChannel(digits.substr(0, 2)) / 255.0,
                         scanChannel(digits.substr(2, 2)) / 255.0,
                         scanChannel(digits.substr(4, 2)) / 255.0, alpha);
}

}  // namespace corvane::app

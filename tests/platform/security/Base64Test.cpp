/*
 * Checks the Base64 codec against known encodings for each remainder of input length modulo three
 * and against a round trip of all 256 byte values. It also checks that the strict decoder accepts
 * only alphabet characters with exact padding, and that the lenient decoder skips foreign
 * characters but still applies those rules to what remains.
 */
#include "platform/security/Base64.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/security/BytesText.h"

namespace corvane::security {
namespace {

// Lengths one to six cover remainders 1, 2 and 0 twice each; for example "f" is 8 bits, which fill
// one 6-bit character and 2 bits of a second, so it ends in "==".
TEST(Base64, encodesAndDecodesEveryTailLength) {
  struct Case {
    const char* clear;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clear);
    EXPECT_EQ(base64Encode(std::string_view(c.clear)), c.encoded);
    auto decoded = base64DecodeStrict(c.encoded);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(asString(*decoded), c.clear);
  }
  // Every byte value from 0 to 255 once, so zero bytes and bytes above 127 must survive the round
  // trip too.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  auto back = base64DecodeStrict(base64Encode(all));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, all);
}

TEST(Base64, strictDecodingRefusesAnythingOutsideTheAlphabetAndPadding) {
  for (const char* bad : {
           "Zm9v\nYmFy",    // line break
           "Zm9vYmFy\n",    // trailing line break
           " Zm9vYmFy",     // space
           "\"Zm9vYmFy\"",  // quotes
           "Zm9vYmF",       // missing padding
           "Zg=",           // short padding
           "Zg",            // no padding
           "Zg===",         // too much padding
           "====",
           "Z===",
           "Zg==Zm8=",  // padding inside
           "Zm=v",
           "Zm9-",  // URL-safe alphabet
           "Zm9_",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64DecodeStrict(bad).ok());
  }
  // The explicit length keeps the four NUL bytes in the view; built from a plain const char*, the
  // view would stop at "Zm9v", which is valid.
  EXPECT_FALSE(base64DecodeStrict(std::string_view("Zm9v\0\0\0\0", 8)).ok());
}

TEST(Base64, lenientDecodingSkipsForeignCharacters) {
  auto decoded = base64DecodeLenient("  Zm9v\r\nYm\tFy\n\"");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(asString(*decoded), "foobar");
  auto padded = base64DecodeLenient("Zm9v\nYg==\n");
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(asString(*padded), "foob");
  // What is left must still be proper Base64.
  EXPECT_FALSE(base64DecodeLenient("Zm9vY\n").ok());
  // After the line breaks are skipped this reads "Zg==Zg==", with padding in the middle, which is
  // still refused.
  EXPECT_FALSE(base64DecodeLenient("Zg=\n=\nZg==").ok());
}

}  // namespace
}  // namespace corvane::security

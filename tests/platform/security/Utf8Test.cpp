#include "platform/security/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::security {
namespace {

TEST(Utf8, acceptsWellFormedText) {
  for (std::string_view good : {
           std::string_view(""),
           std::string_view("plain ascii, long enough to cross 8-byte runs"),
           std::string_view("\xc2\x80"),                   // U+0080
           std::string_view("\xdf\xbf"),                   // U+07FF
           std::string_view("\xe0\xa0\x80"),               // U+0800
           std::string_view("\xed\x9f\xbf"),               // U+D7FF, just below the surrogates
           std::string_view("\xee\x80\x80"),               // U+E000, just above
           std::string_view("\xef\xbf\xbf"),               // U+FFFF
           std::string_view("\xf0\x90\x80\x80"),           // U+10000
           std::string_view("\xf4\x8f\xbf\xbf"),           // U+10FFFF
           std::string_view("\xe6\x99\xb4 23.5\xc2\xb0"),  // "晴 23.5°"
           std::string_view("a\0b", 3),
       }) {
    SCOPED_TRACE(std::string(good));
    EXPECT_TRUE(isValidUtf8(good));
  }
}

TEST(Utf8, refusesMalformedText) {
  for (const char* bad : {
           "\x80",              // stray continuation
           "abcdefgh\xbf",      // stray continuation after an ASCII run
           "\xc0\xaf",          // overlong '/'
           "\xc1\xbf",          // overlong
           "\xe0\x9f\xbf",      // overlong 3-byte
           "\xf0\x8f\xbf\xbf",  // overlong 4-byte
           "\xed\xa0\x80",      // U+D800 surrogate
           "\xed\xbf\xbf",      // U+DFFF surrogate
           "\xf4\x90\x80\x80",  // U+110000
           "\xf5\x80\x80\x80",  // lead above F4
           "\xff",
           "\xe6\x99",   // truncated at the end
           "\xe6\x99x",  // truncated in the middle
           "\xc2",
           "\xf0\x90\x80",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(isValidUtf8(std::string_view(bad)));
  }
}

}  // namespace
}  // namespace corvane::security

/*
 * Checks JsonLimits::check against each of its four bounds, with limits small enough that each
 * case sits exactly at a bound or one past it. The bounds are total bytes, text length, nesting
 * depth and items per list. The helpers build nested arrays and flat arrays or objects of a chosen
 * size. A refused text must carry a message that contains the expected reason.
 */
#include "platform/foundation/JsonLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::foundation {
namespace {

// Opens and closes depth brackets: nested(4) is [[[[]]]], four levels deep.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Items are joined by commas, and objects get distinct keys k0, k1 and so on, so listOf(6, true)
// has six members.
std::string listOf(std::size_t items, bool object) {
  std::string text = object ? "{" : "[";
  for (std::size_t i = 0; i < items; ++i) {
    if (i > 0) text += ",";
    text += object ? "\"k" + std::to_string(i) + "\": 1" : "1";
  }
  return text + (object ? "}" : "]");
}

TEST(JsonLimitsTest, eachBoundHoldsAtItsLimitAndRefusesOnePast) {
  const JsonLimits limits{.maxBytes = 200, .maxTextBytes = 8, .maxDepth = 4, .maxListItems = 5};
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
    const char* reason;
  };
  // Brackets and commas inside quotes are not counted, an escaped quote does not end a text, and
  // an unterminated text is counted to the end. Unbalanced closers are accepted, because the check
  // enforces size limits and does not validate syntax.
  const Case cases[] = {
      {"depth at the limit", nested(4), true, ""},
      {"depth past the limit", nested(5), false, "nested deeper than 4"},
      {"depth in an object", R"({"a": {"b": {"c": {"d": {}}}}})", false, "nested deeper"},
      {"brackets inside a text", R"(["[[[[[[", "{{{{{{"])", true, ""},
      {"list at the limit", listOf(5, false), true, ""},
      {"list past the limit", listOf(6, false), false, "more than 5 items"},
      {"object past the limit", listOf(6, true), false, "more than 5 items"},
      {"commas inside texts", R"([",,,,,,,"])", true, ""},
      {"items counted per list", R"([[1,2,3],[1,2,3],[1,2,3]])", true, ""},
      {"text at the limit", R"(["12345678"])", true, ""},
      {"text past the limit", R"(["123456789"])", false, "text longer than 8"},
      {"member name past the limit", R"({"123456789": 1})", false, "text longer"},
      {"escaped quote stays inside", R"(["1234\"6789"])", false, "text longer"},
      {"unterminated text", "[\"" + std::string(9, 'x'), false, "text longer"},
      {"whole past the limit", "[" + std::string(200, ' ') + "]", false, "larger than 200"},
      {"unbalanced closers", "]]]]]]]]", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Status checked = limits.check(c.text);
    EXPECT_EQ(checked.ok(), c.accepted);
    if (!checked.ok()) {
      // Only a substring of the message is matched, so the wording around the reason may vary.
      EXPECT_NE(checked.error().message.find(c.reason), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace corvane::foundation

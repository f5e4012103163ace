/*
 * Tests the JSON Value type through parse and tryParse, subscripts, the as* readers, the builders
 * and the render methods. Reads never fail: a missing member, a wrong kind or bad text gives null
 * or the reader's fallback. Rendering returns a result that is refused for non-finite numbers or
 * for bytes that are not UTF-8. Objects keep insertion order for keys and output, but equality
 * ignores member order. A Value taken by copy or by subscript acts on its own, so a change through
 * one is never seen through another.
 */
#include "platform/json/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace corvane::json {
namespace {

TEST(Value, subscriptsNeverThrowAndGiveNull) {
  Value doc = parse(R"({"a": {"b": [10, {"c": "x"}]}, "s": "text", "n": 3})");
  ASSERT_TRUE(doc.isObject());
  EXPECT_EQ(doc["a"]["b"][1]["c"].asText(), "x");
  EXPECT_EQ(doc["a"]["b"][0].asInt64(), 10);

  // Each entry reaches a member that cannot exist. The cases are an absent key, an index past the
  // end or below zero, a subscript on a string or a number, a name used on an array, and a
  // subscript on a default Value. Plain, int64 and unsigned index forms are all covered.
  const Value missing[] = {
      doc["absent"],
      doc["absent"]["deeper"][3],
      doc["a"]["b"][2],
      doc["a"]["b"][-1],
      doc["s"]["key"],
      doc["s"][0],
      doc["n"]["key"],
      doc[0],
      Value()["x"],
      doc["a"]["b"]["c"],
      doc["a"]["b"][std::int64_t{-5}],
      doc["a"]["b"][2u],
  };
  // Every reader gives its zero value on null: empty text, 0.0, 0, an empty array and size 0.
  for (std::size_t i = 0; i < std::size(missing); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(missing[i].isNull());
    EXPECT_EQ(missing[i].asText(), "");
    EXPECT_EQ(missing[i].asDouble(), 0.0);
    EXPECT_EQ(missing[i].asInt64(), 0);
    EXPECT_TRUE(missing[i].asArray().empty());
    EXPECT_EQ(missing[i].size(), 0u);
  }
  // A fallback passed to a reader is what a missing value yields in place of the zero value.
  EXPECT_EQ(doc["absent"].asText("fallback"), "fallback");
  EXPECT_EQ(doc["absent"].asDouble(7.5), 7.5);
}

TEST(Value, readsTextByTheDocumentRules) {
  Value doc = parse(R"({"s": "12.50", "i": 42, "neg": -7, "d": 23.5, "whole": 25.0,
                        "t": true, "f": false, "z": null, "arr": [1], "obj": {"k": 1},
                        "big": 18446744073709551615})");
  // asText spells scalars out: a string comes back unchanged, so "12.50" keeps its trailing zero,
  // and 25.0 reads as "25.0" rather than "25". The integer past the int64 range comes back with
  // all its digits, while null, arrays, objects and missing keys give empty text.
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"s", "12.50"},    {"i", "42"},   {"neg", "-7"},   {"d", "23.5"},
      {"whole", "25.0"}, {"t", "true"}, {"f", "false"},  {"z", ""},
      {"arr", ""},       {"obj", ""},   {"missing", ""}, {"big", "18446744073709551615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(doc[c.key].asText(), c.text);
  }
}

// The number readers also accept strings, but only strict full decimal text: spaces, a plus sign,
// hex, nan or inf spellings, a leading dot and an overflowing exponent all read as 0. asInt64
// truncates toward zero, so "-0.5" gives 0, and clamps past the int64 range, so 1e300 gives max
// and -1e300 gives min. Integer text stays exact for asInt64 even where the double rounds, as
// 9007199254740993 reads as 9007199254740992.0.
TEST(Value, readsNumbersByTheDocumentRules) {
  struct Case {
    const char* json;
    double number;
    std::int64_t integer;
  } cases[] = {
      {"23.5", 23.5, 23},
      {"-23.9", -23.9, -23},  // toward zero
      {"\"35.689499\"", 35.689499, 35},
      {"\"-0.5\"", -0.5, 0},
      {"\"3e2\"", 300.0, 300},
      {"\"9007199254740993\"", 9007199254740992.0, 9007199254740993},  // integer text exact
      {"true", 1, 1},
      {"false", 0, 0},
      {"null", 0, 0},
      {"\"\"", 0, 0},
      {"\"abc\"", 0, 0},
      {"\" 12\"", 0, 0},
      {"\"12 \"", 0, 0},
      {"\"+12\"", 0, 0},
      {"\"0x1A\"", 0, 0},
      {"\"nan\"", 0, 0},
      {"\"inf\"", 0, 0},
      {"\"-infinity\"", 0, 0},
      {"\".5\"", 0, 0},
      {"\"1e999\"", 0, 0},  // overflows: not a finite number
      {"[1]", 0, 0},
      {"{}", 0, 0},
      {"1e300", 1e300, std::numeric_limits<std::int64_t>::max()},
      {"-1e300", -1e300, std::numeric_limits<std::int64_t>::min()},
      {"\"-1e300\"", -1e300, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775807", 9223372036854775807.0, std::numeric_limits<std::int64_t>::max()},
      {"18446744073709551615", 18446744073709551615.0, std::numeric_limits<std::int64_t>::max()},
      {"\"99999999999999999999\"", 1e20, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Going through tryParse makes a typo in a case's JSON fail the assertion rather than quietly
    // reading as null through parse.
    auto parsed = tryParse(c.json);
    ASSERT_TRUE(parsed.ok());
    EXPECT_DOUBLE_EQ(parsed->asDouble(), c.number);
    EXPECT_EQ(parsed->asInt64(), c.integer);
  }
}

// A NaN or an infinity held in a Value reads as 0 and as the text "0.0". Yet any render of a tree
// that holds one is refused: renderPretty with InvalidInput, and renderCompact as well.
TEST(Value, nonFiniteNumbersReadAsZeroAndDoNotRender) {
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    Value v = bad;
    EXPECT_EQ(v.asDouble(), 0.0);
    EXPECT_EQ(v.asInt64(), 0);
    EXPECT_EQ(v.asText(), "0.0");
    // The bad number sits in an object in an array in an object, so the refusal has to come from
    // walking the whole tree.
    Value nested = Value::object({{"a", Value::array({1, Value::object({{"x", bad}})})}});
    auto pretty = nested.renderPretty();
    ASSERT_FALSE(pretty.ok());
    EXPECT_EQ(pretty.error().kind, foundation::ErrorKind::InvalidInput);
    EXPECT_FALSE(nested.renderCompact().ok());
  }
}

// Broken syntax, content after a complete document, comments, NaN spellings, a bad byte inside a
// string and a number that overflows all fail tryParse, and parse turns each into null.
TEST(Value, badTextParsesToNullWithoutThrowing) {
  for (const char* text : {"", "{", "[1,]", "{\"a\":}", "nan", "NaN", "\"\xff\"", "[1e400]",
                           "{\"a\":1} trailing", "// comment\n1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(tryParse(text).ok());
    EXPECT_TRUE(parse(text).isNull());
  }
  // Bare scalars are documents too.
  EXPECT_EQ(parse("\"x\"").asText(), "x");
  // Whitespace around a bare scalar is accepted.
  EXPECT_EQ(parse(" 12 ").asInt64(), 12);
  // tryParse tells a literal null apart from a failure, though parse gives null for both.
  EXPECT_TRUE(tryParse("null").ok());
}

// A hundred thousand nested arrays must parse without running out of stack, and the result keeps
// its nesting.
TEST(Value, deeplyNestedInputIsHandled) {
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  Value v = parse(deep);
  EXPECT_TRUE(v.isArray());
  EXPECT_TRUE(v[0][0][0].isArray());
}

TEST(Value, buildsAndRendersInInsertionOrder) {
  Value state = Value::object({{"zeta", "1"}, {"alpha", 2}, {"mid", 2.5}});
  // set returns the object itself, so calls chain.
  state.set("beta", true).set("alpha", "replaced");  // replacing keeps the position
  state.set("list", Value::array({1, "two", nullptr}));
  EXPECT_EQ(state.keys(), (std::vector<std::string>{"zeta", "alpha", "mid", "beta", "list"}));
  auto compact = state.renderCompact();
  ASSERT_TRUE(compact.ok());
  EXPECT_EQ(*compact,
            R"({"zeta":"1","alpha":"replaced","mid":2.5,"beta":true,"list":[1,"two",null]})");
  auto pretty = state.renderPretty();
  ASSERT_TRUE(pretty.ok());
  // Pretty output puts each member on its own line indented by two spaces, and it parses back
  // equal to the original.
  EXPECT_NE(pretty->find("\n  \"zeta\": \"1\""), std::string::npos);
  EXPECT_EQ(parse(*pretty), state);
  // An empty array renders pretty as [] with no newline inside.
  EXPECT_EQ(*Value::array().renderPretty(), "[]");
  // remove reports whether the member was there, so removing the same key twice gives true and
  // then false.
  EXPECT_TRUE(state.remove("beta"));
  EXPECT_FALSE(state.remove("beta"));
  EXPECT_FALSE(state.contains("beta"));
}

TEST(Value, largeObjectsKeepTheirOrderAndFindEveryMemberAfterChanges) {
  // Past a few members the object keeps an index beside the order; every way of changing it
  // must keep the two in step.
  constexpr int kMembers = 500;
  std::string text = "{";
  for (int i = 0; i < kMembers; ++i)
    text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"m7\":\"again\"}";  // a repeated name keeps its place and takes the last value
  Value doc = parse(text);
  ASSERT_EQ(doc.size(), static_cast<std::size_t>(kMembers));
  EXPECT_EQ(doc.keys().front(), "m0");
  EXPECT_EQ(doc.keys()[7], "m7");
  EXPECT_EQ(doc["m7"].asText(), "again");

  // The copy is taken before any change, to show later that copies stay apart.
  Value copy = doc;
  EXPECT_TRUE(doc.remove("m3"));
  doc.set("m10", "replaced").set("added", true);
  const auto keys = doc.keys();
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(kMembers));
  // Removing m3 shifts every later key down by one, so m4 is at index 3 and m10 at 9. set on the
  // existing m10 keeps its place and the new key goes last. The size stays 500: one removed, one
  // added.
  EXPECT_EQ(keys[3], "m4");
  EXPECT_EQ(keys[9], "m10");
  EXPECT_EQ(keys.back(), "added");
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = "m" + std::to_string(i);
    EXPECT_EQ(doc.contains(name), i != 3) << name;
    if (i != 3 && i != 7 && i != 10) {
      // A fallback of -1 makes a missing member show up, since the default of 0 would pass for m0.
      EXPECT_EQ(doc[name].asInt64(-1), i) << name;
    }
  }
  EXPECT_EQ(doc["m10"].asText(), "replaced");
  EXPECT_TRUE(doc["added"].asBool());
  // The copy taken before saw none of it.
  EXPECT_EQ(copy["m3"].asInt64(), 3);
  EXPECT_FALSE(copy.contains("added"));
  // Rendering then parsing again keeps the same key order.
  EXPECT_EQ(parse(*doc.renderCompact()).keys(), keys);
}

TEST(Value, modifyingNeverShowsThroughOtherValues) {
  Value doc = parse(R"({"a": {"b": 1}, "list": [1, 2]})");
  Value copy = doc;
  // part comes from a subscript on doc, yet setting b through it changes only part, so doc's a.b
  // stays 1. Appending through list likewise leaves doc's list at two elements.
  Value part = doc["a"];
  doc.set("new", 1);
  part.set("b", 2);
  Value list = doc["list"];
  list.append(3);
  EXPECT_FALSE(copy.contains("new"));
  EXPECT_EQ(copy["a"]["b"].asInt64(), 1);
  EXPECT_EQ(doc["a"]["b"].asInt64(), 1);
  EXPECT_EQ(part["b"].asInt64(), 2);
  EXPECT_EQ(doc["list"].size(), 2u);
  EXPECT_EQ(list.size(), 3u);
  // A subscript outlives the value it came from.
  Value kept;
  {
    Value temp = parse(R"({"k": "v"})");
    kept = temp["k"];
  }
  EXPECT_EQ(kept.asText(), "v");
}

TEST(Value, rendersWithSortedKeysOrLenientlyWhenAsked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Value doc = Value::object(
      {{"b", 1},
       {"a", Value::object(
                 {{"d", Value::array({Value::object({{"z", 1}, {"y", 2.5}})})}, {"c", nullptr}})}});
  // Going by the cases, RenderStyle holds an indent (-1 compact, 1 for one space per level),
  // whether keys are sorted, and whether rendering is lenient. Sorting applies at every depth,
  // including objects inside arrays.
  struct Case {
    Value::RenderStyle style;
    Value value;
    const char* text;  // nullptr: refused
  };
  // With lenient on, a NaN renders as null and the bad byte is replaced in the output rather than
  // refused. With it off, both cases are refused.
  const Case cases[] = {
      {{-1, true, false}, doc, R"({"a":{"c":null,"d":[{"y":2.5,"z":1}]},"b":1})"},
      {{-1, false, false}, doc, R"({"b":1,"a":{"d":[{"z":1,"y":2.5}],"c":null}})"},
      {{1, true, false}, Value::object({{"k", Value::array({1})}}), "{\n \"k\": [\n  1\n ]\n}"},
      {{-1, true, false}, Value::object({{"x", nan}}), nullptr},
      {{-1, true, true}, Value::object({{"x", nan}}), R"({"x":null})"},
      {{-1, false, false}, Value(std::string("a\xff")), nullptr},
      {{-1, false, true}, Value(std::string("a\xff")), "\"a\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "refused");
    auto text = c.value.render(c.style);
    if (!c.text) {
      EXPECT_FALSE(text.ok());
    } else {
      // The error message is streamed with the failed assertion, showing why a render was refused.
      ASSERT_TRUE(text.ok()) << text.error().message;
      EXPECT_EQ(*text, c.text);
    }
  }
}

// Members are matched by name whatever their order, and numbers by value, so 1 equals 1.0. Array
// order, a number against a string, and an extra null member each make values unequal.
TEST(Value, equalityIsJsonEqualityWhateverTheMemberOrder) {
  EXPECT_EQ(Value::object({{"a", 1}, {"b", Value::array({1, 2})}}),
            Value::object({{"b", Value::array({1, 2})}, {"a", 1.0}}));
  EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
  EXPECT_NE(Value::object({{"a", 1}}), Value::object({{"a", "1"}}));
  EXPECT_NE(Value::object({{"a", 1}}), Value::object({{"a", 1}, {"b", nullptr}}));
}

// The UTF-8 check reaches string values inside objects, not only strings at the top level.
TEST(Value, renderingRefusesStringsThatAreNotUtf8) {
  Value v = Value::object({{"bad", std::string("\xc3\x28")}});
  EXPECT_FALSE(v.renderPretty().ok());
}

}  // namespace
}  // namespace corvane::json

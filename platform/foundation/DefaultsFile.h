#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::foundation {

// The text form of a defaults file: one JSON object, one member a line in name order with two
// spaces before it, each value on its member's line in compact JSON. The file is never larger
// than its content plus a few bytes a member, however deeply a value nests.
//
// Reading is bounded: a document that nests deeper than kMaxDepth (the top-level object is
// depth 1) is refused before it is parsed, so no later copy or write can run out of stack on
// it. Pure functions on bytes; any thread.
class DefaultsFile {
 public:
  static constexpr int kMaxDepth = 64;

  // The object a file holds. Fails (ErrorKind::Parse) when the bytes nest too deeply, are
  // not JSON, or hold JSON that is not an object; the message says which.
  static Result<json::Value> read(std::string_view bytes);

  // The file's bytes for `object`. Text that is not UTF-8 becomes U+FFFD and a number that
  // is not finite null, rather than failing every later save.
  static std::string render(const json::Value& object);

  // The same in two steps, so that a writer can keep the lines of members it did not change:
  // one member's line (without its separator), and the file from the lines by member name.
  using Lines = std::map<std::string, std::string, std::less<>>;
  static std::string memberLine(std::string_view name, const json::Value& value);
  static Lines memberLines(const json::Value& object);
  static std::string assemble(const Lines& lines);

  // Whether `value` may be stored as a member: its nesting, counted from the member's value
  // (a scalar is 0), keeps the file within kMaxDepth. Walks without recursion.
  static bool fitsAsMember(const json::Value& value);
};

}  // namespace corvane::foundation

#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::json {

enum class Type { Null, Bool, Integer, Double, String, Array, Object };

// A dynamic JSON value: null, bool, integer (int64), double, string, array or object.
// Objects keep their members in insertion order (documents such as the live-activity state
// must keep their key order when written back).
//
// Value semantics with cheap copies: a subscript shares the tree it was taken from and copies
// nothing; a modification copies a shared tree first, so no other Value ever sees it change.
// Reading never throws: a missing member, an index past the end, or a subscript on a value of
// the wrong type gives a null Value. A Value may be read from several threads at once, but one
// that is being modified belongs to one thread.
//
// The typed readers follow the reading rules of the service documents:
//   asText:   a string unchanged; an integer as its decimal text; a double as its shortest
//             round-trip text with at least one decimal ("25.0"); true/false as "true"/"false";
//             anything else (missing, null, array, object) the fallback.
//   asDouble: a number unchanged; a string that holds a plain decimal number ("-12.5",
//             "3e2"; no spaces, no "+", no "nan"/"inf", no hex) as that number; true 1,
//             false 0; anything else the fallback. A number that is not finite reads as 0.
//   asInt64:  the number of asDouble truncated toward zero, saturating at the int64 limits;
//             integers (and integer strings) are read exactly.
class Value {
 public:
  Value();                // null
  Value(std::nullptr_t);  // NOLINT(google-explicit-constructor)
  Value(bool value);      // NOLINT(google-explicit-constructor)
  // Any integer type; unsigned values above the int64 range saturate.
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
      Value(T value)  // NOLINT(google-explicit-constructor)
      : Value(fromInteger(value)) {}
  Value(double value);            // NOLINT(google-explicit-constructor)
  Value(const char* value);       // NOLINT(google-explicit-constructor)
  Value(std::string value);       // NOLINT(google-explicit-constructor)
  Value(std::string_view value);  // NOLINT(google-explicit-constructor)

  // Builders.
  static Value object();
  static Value object(std::initializer_list<std::pair<std::string, Value>> members);
  static Value array();
  static Value array(std::initializer_list<Value> elements);
  static Value array(const std::vector<Value>& elements);

  Type type() const;
  bool isNull() const;
  bool isBool() const;
  bool isNumber() const;  // integer or double
  bool isInteger() const;
  bool isDouble() const;
  bool isString() const;
  bool isArray() const;
  bool isObject() const;

  // Subscripts; never throw (see above).
  Value operator[](std::string_view key) const;
  Value operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  // Any integer index; a negative one gives null.
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value operator[](T index) const {
    if constexpr (std::is_signed_v<T>) {
      if (index < 0) return Value();
    }
    return element(static_cast<std::size_t>(index));
  }
  bool contains(std::string_view key) const;
  // Elements of an array or members of an object; 0 for every other value.
  std::size_t size() const;
  // Member names of an object in order; empty for every other value.
  std::vector<std::string> keys() const;

  // Typed readers (rules above).
  std::string asText(std::string_view fallback = {}) const;
  double asDouble(double fallback = 0.0) const;
  std::int64_t asInt64(std::int64_t fallback = 0) const;
  bool asBool(bool fallback = false) const;  // a bool unchanged, else the fallback
  // The elements of an array; an empty list for every other value.
  std::vector<Value> asArray() const;

  // Modifiers. set() turns a non-object into an empty object first and replaces an existing
  // member in place (its position is kept); append() turns a non-array into an empty array.
  Value& set(std::string_view key, Value value);
  Value& append(Value value);
  // Removes a member; false when there was none.
  bool remove(std::string_view key);

  // How render() writes a value.
  struct RenderStyle {
    int indent = -1;          // spaces a level, one member or element a line; negative: one line
    bool sortedKeys = false;  // members by name (byte order) at every level, not as inserted
    bool lenient = false;     // see render()
  };
  // Renders the value as UTF-8 JSON text. Fails (ErrorKind::InvalidInput) when a number is not
  // finite or a string is not valid UTF-8, unless the style is lenient: then such a number is
  // written as null and each byte that is not UTF-8 as U+FFFD.
  foundation::Result<std::string> render(const RenderStyle& style) const;
  foundation::Result<std::string> renderPretty(int indent = 2) const;
  foundation::Result<std::string> renderCompact() const;

  // Equal when both hold the same JSON: objects with the same members in any order, numbers of
  // equal value (1 == 1.0).
  bool operator==(const Value& other) const;

 private:
  // The parsed document a Value points into; defined with the parser.
  struct Tree;
  Value(std::shared_ptr<Tree> root, const void* node) : root_(std::move(root)), node_(node) {}
  static Value fromSigned(std::int64_t value);
  static Value fromUnsigned(std::uint64_t value);  // saturates above the int64 range
  template <class T>
  static Value fromInteger(T value) {
    if constexpr (std::is_unsigned_v<T>) {
      return fromUnsigned(value);
    } else {
      return fromSigned(value);
    }
  }
  friend struct Access;  // the parser's side of the tree
  Value element(std::size_t index) const;

  std::shared_ptr<Tree> root_;  // null for the shared null value
  const void* node_;            // a node inside *root_, or the shared null
};

// Parses JSON text (a bare top-level scalar is accepted). Never throws.
foundation::Result<Value> tryParse(std::string_view text);
// As tryParse, but bad text gives a null Value.
Value parse(std::string_view text);

}  // namespace corvane::json

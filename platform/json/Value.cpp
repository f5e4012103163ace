/*
 * Implements Value on top of an nlohmann::basic_json tree whose objects keep insertion order. Each
 * Value holds a shared_ptr to a Tree plus a pointer to one node inside it, or, with no tree, a
 * pointer to a static null. Reads go through Access::node and never change anything; subscripts
 * return Values that share the same Tree, so taking a member copies nothing. Every modifier first
 * calls Access::mutableNode, which gives the Value its own copy when the tree is shared or the
 * Value is a view into part of it. The typed readers convert between kinds with the decimal and
 * integer parsers below, and render and operator== go through sortedCopy and dump.
 */
#include "platform/json/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/base/NumberFormat.h"
#include "platform/json/MemberMap.h"

namespace corvane::json {

// The parser's tree. Objects keep their members in insertion order, with an index by name
// (MemberMap): a scan per member made reading an object of N members cost O(N²).
using Raw = nlohmann::basic_json<detail::MemberMap>;

// Owns the whole built or parsed document; every Value taken from it holds a shared_ptr to this,
// so the tree lives as long as any view into it.
struct Value::Tree {
  Raw root;
};

// The parser's side of a Value: its node, and a Value made from a parsed tree.
struct Access {
  // node_ points either into a Tree or at sharedNull(); the cast restores the type the header
  // hides behind const void*.
  static const Raw& node(const Value& value) { return *static_cast<const Raw*>(value.node_); }
  static Value make(Raw raw) {
    // The Tree is allocated first and the node pointer is taken from its heap address, so moving
    // the shared_ptr into the Value leaves that pointer valid.
    auto tree = std::make_shared<Value::Tree>(Value::Tree{std::move(raw)});
    const Raw* node = &tree->root;
    return Value(std::move(tree), node);
  }
  // The child shares the parent's tree, so it stays valid after the parent Value is destroyed.
  static Value child(const Value& parent, const Raw* node) { return Value(parent.root_, node); }
  // The node of `value` to modify. A tree shared with another Value, or a Value that is a view
  // into part of a tree, gets its own copy first, so a change is never seen through another
  // Value.
  static Raw& mutableNode(Value& value) {
    // For example, after `Value b = a;` use_count is 2, so a.set(...) copies and b keeps the old
    // tree. A view such as a["x"] has node_ != &root_->root, so editing it copies only that
    // subtree and leaves a untouched. A tree-less null Value gets a fresh tree holding a copy of
    // null.
    if (!value.root_ || value.root_.use_count() > 1 || value.node_ != &value.root_->root) {
      auto copy = std::make_shared<Value::Tree>(Value::Tree{node(value)});
      value.node_ = &copy->root;
      value.root_ = std::move(copy);
    }
    // After the branch this Value is the sole owner and its node is the tree root, so returning
    // the root is returning its node.
    return value.root_->root;
  }
};

namespace {

using foundation::ErrorKind;
using foundation::makeError;

// Backs every null Value that has no tree: the default Value and each missing-member or
// out-of-range read.
const Raw& sharedNull() {
  static const Raw* null = new Raw(nullptr);  // never destroyed: Values may outlive statics
  return *null;
}

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Converts a double the way asInt64 needs. NaN and infinities read as 0, values beyond the range
// clamp, and everything else drops its fraction, e.g. -3.7 → -3 and 1e19 → kInt64Max.
std::int64_t saturatingTruncate(double value) {
  if (!std::isfinite(value)) return 0;
  // 2^63 is exactly representable; everything at or above it saturates.
  if (value >= 9223372036854775808.0) return kInt64Max;
  // -2^63 itself is representable, so it falls through to the cast and gives kInt64Min exactly.
  if (value < -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(value);  // truncates toward zero
}

// A plain decimal number: digits with an optional '-', '.', and exponent. from_chars alone
// would also take "inf", "nan" and ".5"-style forms we do not want from a service document.
bool looksDecimal(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  // Only the first character after an optional '-' must be a digit, which rejects ".5", "+1" and
  // "inf". Later characters are only checked against the allowed set, so "1e5e" passes here and is
  // refused by parseDecimal's end check.
  if (i >= text.size() || !(text[i] >= '0' && text[i] <= '9')) return false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return false;
    }
  }
  return true;
}

// Returns true with out set, or false with out untouched. For example "3e2" gives 300, "1e400"
// gives true with 0, and "12abc" fails the looksDecimal check.
bool parseDecimal(std::string_view text, double& out) {
  if (!looksDecimal(text)) return false;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A partial parse such as "1-2", where from_chars stops after "1", is refused rather than read
  // as 1.
  if (end != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    out = 0;  // too large (or too small to be told from zero): not a usable finite number
    return true;
  }
  if (ec != std::errc()) return false;
  out = std::isfinite(value) ? value : 0.0;
  return true;
}

// Exact integer reading for asInt64. from_chars accepts only an optional '-', so "+5", "1.5" and
// out-of-range text like "99999999999999999999" fail here and fall back to parseDecimal.
bool parseInteger(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Walks the tree without recursion (documents come from the network and may nest deeply).
bool allNumbersFinite(const Raw& root) {
  // An explicit stack replaces recursion; the order of visiting does not matter, since any
  // non-finite double ends the walk.
  std::vector<const Raw*> stack{&root};
  while (!stack.empty()) {
    const Raw* node = stack.back();
    stack.pop_back();
    if (node->is_number_float()) {
      if (!std::isfinite(node->get<double>())) return false;
    } else if (node->is_structured()) {
      for (const auto& child : *node) stack.push_back(&child);
    }
  }
  return true;
}

// The same tree with the members of every object in name order.
nlohmann::json sortedCopy(const Raw& raw) {
  // Rebuilds the tree as plain nlohmann::json, whose objects are std::map and so hold keys in byte
  // order. Scalars keep their exact kind, so integers are not turned into doubles.
  switch (raw.type()) {
    case Raw::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      for (auto it = raw.begin(); it != raw.end(); ++it) out[it.key()] = sortedCopy(it.value());
      return out;
    }
    case Raw::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& element : raw) out.push_back(sortedCopy(element));
      return out;
    }
    case Raw::value_t::boolean:
      return raw.get<bool>();
    case Raw::value_t::number_integer:
      return raw.get<std::int64_t>();
    case Raw::value_t::number_unsigned:
      return raw.get<std::uint64_t>();
    case Raw::value_t::number_float:
      return raw.get<double>();
    case Raw::value_t::string:
      return raw.get_ref<const std::string&>();
    // Null, and any kind not listed above, becomes null.
    default:
      return nullptr;
  }
}

// Serves both tree kinds: the insertion-ordered Raw and the sorted nlohmann::json made by
// sortedCopy.
template <class Json>
foundation::Result<std::string> dump(const Json& json, const Value::RenderStyle& style) {
  if (style.lenient) {
    // Not-finite numbers come out as null; bad bytes as U+FFFD.
    return json.dump(style.indent, ' ', false, Json::error_handler_t::replace);
  }
  try {
    // Strict mode keeps the default strict error handler, so invalid UTF-8 throws and is turned
    // into an error Result.
    return json.dump(style.indent);
  } catch (const std::exception&) {
    // nlohmann throws on strings that are not UTF-8.
    return makeError(ErrorKind::InvalidInput, "JSON rendering failed: a string is not UTF-8");
  }
}

}  // namespace

// A default Value has no tree and points at the static null, so making nulls allocates nothing.
Value::Value() : node_(&sharedNull()) {}
Value::Value(std::nullptr_t) : Value() {}
Value::Value(bool value) : Value(Access::make(Raw(value))) {}
Value::Value(double value) : Value(Access::make(Raw(value))) {}
// A null C string is stored as an empty string rather than read.
Value::Value(const char* value)
    : Value(Access::make(Raw(value ? std::string(value) : std::string()))) {}
Value::Value(std::string value) : Value(Access::make(Raw(std::move(value)))) {}
Value::Value(std::string_view value) : Value(Access::make(Raw(std::string(value)))) {}

Value Value::fromSigned(std::int64_t value) {
  return Access::make(Raw(value));
}

// Example: 2^64-1 becomes 9223372036854775807, so a built Value never holds an unsigned number
// above the int64 range.
Value Value::fromUnsigned(std::uint64_t value) {
  return Access::make(Raw(value > static_cast<std::uint64_t>(kInt64Max)
                              ? kInt64Max
                              : static_cast<std::int64_t>(value)));
}

Value Value::object() {
  return Access::make(Raw::object());
}

// Members go through set, so a repeated key replaces the earlier value at the earlier key's
// position.
Value Value::object(std::initializer_list<std::pair<std::string, Value>> members) {
  Value result = object();
  for (const auto& [key, value] : members) result.set(key, value);
  return result;
}

Value Value::array() {
  return Access::make(Raw::array());
}

Value Value::array(std::initializer_list<Value> elements) {
  Value result = array();
  for (const auto& element : elements) result.append(element);
  return result;
}

Value Value::array(const std::vector<Value>& elements) {
  Value result = array();
  for (const auto& element : elements) result.append(element);
  return result;
}

// Both integer storage kinds map to Integer; null, and kinds not listed such as a discarded parse
// result, map to Null.
Type Value::type() const {
  switch (Access::node(*this).type()) {
    case Raw::value_t::boolean:
      return Type::Bool;
    case Raw::value_t::number_integer:
    case Raw::value_t::number_unsigned:
      return Type::Integer;
    case Raw::value_t::number_float:
      return Type::Double;
    case Raw::value_t::string:
      return Type::String;
    case Raw::value_t::array:
      return Type::Array;
    case Raw::value_t::object:
      return Type::Object;
    default:
      return Type::Null;
  }
}

bool Value::isNull() const {
  return type() == Type::Null;
}
bool Value::isBool() const {
  return Access::node(*this).is_boolean();
}
bool Value::isNumber() const {
  return Access::node(*this).is_number();
}
bool Value::isInteger() const {
  return Access::node(*this).is_number_integer();
}
bool Value::isDouble() const {
  return Access::node(*this).is_number_float();
}
bool Value::isString() const {
  return Access::node(*this).is_string();
}
bool Value::isArray() const {
  return Access::node(*this).is_array();
}
bool Value::isObject() const {
  return Access::node(*this).is_object();
}

// A miss gives a fresh null Value instead of throwing; a hit gives a view that shares this Value's
// tree.
Value Value::operator[](std::string_view key) const {
  if (!Access::node(*this).is_object()) return Value();
  auto it = Access::node(*this).find(key);
  if (it == Access::node(*this).end()) return Value();
  return Access::child(*this, &*it);
}

Value Value::element(std::size_t index) const {
  // The bounds check comes first because indexing a const node past its end is not defined.
  if (!Access::node(*this).is_array() || index >= Access::node(*this).size()) return Value();
  return Access::child(*this, &Access::node(*this)[index]);
}

bool Value::contains(std::string_view key) const {
  return Access::node(*this).is_object() &&
         Access::node(*this).find(key) != Access::node(*this).end();
}

std::size_t Value::size() const {
  return Access::node(*this).is_structured() ? Access::node(*this).size() : 0;
}

std::vector<std::string> Value::keys() const {
  std::vector<std::string> names;
  if (!Access::node(*this).is_object()) return names;
  names.reserve(Access::node(*this).size());
  for (auto it = Access::node(*this).begin(); it != Access::node(*this).end(); ++it)
    names.push_back(it.key());
  return names;
}

std::string Value::asText(std::string_view fallback) const {
  switch (Access::node(*this).type()) {
    case Raw::value_t::string:
      return Access::node(*this).get_ref<const std::string&>();
    case Raw::value_t::boolean:
      return Access::node(*this).get<bool>() ? "true" : "false";
    case Raw::value_t::number_integer:
      return std::to_string(Access::node(*this).get<std::int64_t>());
    // Reached by integers stored unsigned, such as large parsed ones; to_string prints them
    // without loss.
    case Raw::value_t::number_unsigned:
      return std::to_string(Access::node(*this).get<std::uint64_t>());
    case Raw::value_t::number_float: {
      double value = Access::node(*this).get<double>();
      // Non-finite doubles print as 0, never as "nan" or "inf".
      return foundation::shortestDecimal(std::isfinite(value) ? value : 0.0);
    }
    default:
      return std::string(fallback);
  }
}

double Value::asDouble(double fallback) const {
  switch (Access::node(*this).type()) {
    case Raw::value_t::number_integer:
      return static_cast<double>(Access::node(*this).get<std::int64_t>());
    case Raw::value_t::number_unsigned:
      // Above 2^53 the conversion rounds to the nearest double.
      return static_cast<double>(Access::node(*this).get<std::uint64_t>());
    case Raw::value_t::number_float: {
      double value = Access::node(*this).get<double>();
      return std::isfinite(value) ? value : 0.0;
    }
    case Raw::value_t::boolean:
      return Access::node(*this).get<bool>() ? 1.0 : 0.0;
    case Raw::value_t::string: {
      double value = 0;
      // Text that is not a plain decimal gives the fallback, but text beyond double range, such as
      // "1e400", gives 0, because parseDecimal reports it as parsed.
      return parseDecimal(Access::node(*this).get_ref<const std::string&>(), value) ? value
                                                                                    : fallback;
    }
    default:
      return fallback;
  }
}

std::int64_t Value::asInt64(std::int64_t fallback) const {
  switch (Access::node(*this).type()) {
    case Raw::value_t::number_integer:
      return Access::node(*this).get<std::int64_t>();
    case Raw::value_t::number_unsigned: {
      auto value = Access::node(*this).get<std::uint64_t>();
      // Clamps rather than wraps: 2^64-1 reads as kInt64Max.
      return value > static_cast<std::uint64_t>(kInt64Max) ? kInt64Max
                                                           : static_cast<std::int64_t>(value);
    }
    case Raw::value_t::number_float:
      return saturatingTruncate(Access::node(*this).get<double>());
    case Raw::value_t::boolean:
      return Access::node(*this).get<bool>() ? 1 : 0;
    case Raw::value_t::string: {
      const auto& text = Access::node(*this).get_ref<const std::string&>();
      std::int64_t exact = 0;
      if (parseInteger(text, exact)) return exact;  // exact beyond 2^53
      double value = 0;
      // A decimal string truncates like a double, e.g. "-7.9" → -7 and "1e30" → kInt64Max.
      return parseDecimal(text, value) ? saturatingTruncate(value) : fallback;
    }
    default:
      return fallback;
  }
}

bool Value::asBool(bool fallback) const {
  // No coercion: the number 1 or the string "true" still give the fallback.
  return Access::node(*this).is_boolean() ? Access::node(*this).get<bool>() : fallback;
}

std::vector<Value> Value::asArray() const {
  std::vector<Value> elements;
  if (!Access::node(*this).is_array()) return elements;
  elements.reserve(Access::node(*this).size());
  // Each element is a view into this Value's tree, not a copy.
  for (const auto& element : Access::node(*this))
    elements.push_back(Access::child(*this, &element));
  return elements;
}

Value& Value::set(std::string_view key, Value value) {
  // If value was taken from this same Value, its by-value copy holds another reference to the
  // tree, so mutableNode detaches first and value still reads the old nodes.
  Raw& node = Access::mutableNode(*this);
  // Replacing a non-object drops its old contents, so a null or a number becomes a one-member
  // object.
  if (!node.is_object()) node = Raw::object();
  // The member node is copied into this tree, so later edits to either Value do not reach the
  // other.
  node[std::string(key)] = Access::node(value);  // an existing member keeps its position
  return *this;
}

Value& Value::append(Value value) {
  Raw& node = Access::mutableNode(*this);
  if (!node.is_array()) node = Raw::array();
  node.push_back(Access::node(value));
  return *this;
}

bool Value::remove(std::string_view key) {
  // Checking first avoids a copy-on-write detach when there is nothing to remove.
  if (!contains(key)) return false;
  Raw& node = Access::mutableNode(*this);
  node.erase(node.find(key));
  return true;
}

foundation::Result<std::string> Value::render(const RenderStyle& style) const {
  const Raw& node = Access::node(*this);
  // nlohmann writes NaN and infinities as null on its own, so strict mode must look for them
  // before dumping.
  if (!style.lenient && !allNumbersFinite(node)) {
    return makeError(ErrorKind::InvalidInput, "JSON rendering failed: a number is not finite");
  }
  // Sorting works on a full copy; the Value's own member order does not change.
  if (style.sortedKeys) return dump(sortedCopy(node), style);
  return dump(node, style);
}

foundation::Result<std::string> Value::renderPretty(int indent) const {
  // A negative indent is clamped to 0. nlohmann writes that with one member a line but no spaces,
  // unlike the single line of renderCompact.
  return render({indent < 0 ? 0 : indent, false, false});
}

foundation::Result<std::string> Value::renderCompact() const {
  // The default style: indent -1, insertion order, strict.
  return render({});
}

// Both sides are copied and sorted on each call, so a comparison costs a full copy of each
// document.
bool Value::operator==(const Value& other) const {
  // JSON equality: the members of an object are compared whatever their order.
  return sortedCopy(Access::node(*this)) == sortedCopy(Access::node(other));
}

foundation::Result<Value> tryParse(std::string_view text) {
  // With exceptions off, a syntax error yields a discarded value instead of throwing; no callback
  // filters nodes.
  Raw raw = Raw::parse(text, nullptr, /*allow_exceptions=*/false);
  if (raw.is_discarded()) return makeError(ErrorKind::Parse, "the text is not JSON");
  return Access::make(std::move(raw));
}

Value parse(std::string_view text) {
  auto result = tryParse(text);
  // The parse error is dropped, so callers cannot tell bad text from the literal null.
  return result.ok() ? std::move(result).value() : Value();
}

}  // namespace corvane::json

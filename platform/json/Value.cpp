#include "platform/json/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/foundation/NumberFormat.h"

namespace corvane::json {

namespace {

using Raw = Value::Raw;
using foundation::ErrorKind;
using foundation::makeError;

const Raw& sharedNull() {
  static const Raw* null = new Raw(nullptr);  // never destroyed: Values may outlive statics
  return *null;
}

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t saturatingTruncate(double value) {
  if (!std::isfinite(value)) return 0;
  // 2^63 is exactly representable; everything at or above it saturates.
  if (value >= 9223372036854775808.0) return kInt64Max;
  if (value < -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(value);  // truncates toward zero
}

// A plain decimal number: digits with an optional '-', '.', and exponent. from_chars alone
// would also take "inf", "nan" and ".5"-style forms we do not want from a service document.
bool looksDecimal(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i >= text.size() || !(text[i] >= '0' && text[i] <= '9')) return false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return false;
    }
  }
  return true;
}

bool parseDecimal(std::string_view text, double& out) {
  if (!looksDecimal(text)) return false;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    out = 0;  // too large (or too small to be told from zero): not a usable finite number
    return true;
  }
  if (ec != std::errc()) return false;
  out = std::isfinite(value) ? value : 0.0;
  return true;
}

bool parseInteger(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Walks the tree without recursion (documents come from the network and may nest deeply).
bool allNumbersFinite(const Raw& root) {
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

foundation::Result<std::string> render(const Raw& raw, int indent) {
  if (!allNumbersFinite(raw)) {
    return makeError(ErrorKind::InvalidInput, "JSON rendering failed: a number is not finite");
  }
  try {
    return raw.dump(indent);
  } catch (const std::exception&) {
    // nlohmann throws on strings that are not UTF-8.
    return makeError(ErrorKind::InvalidInput, "JSON rendering failed: a string is not UTF-8");
  }
}

}  // namespace

Value::Value() : node_(&sharedNull()) {}
Value::Value(std::nullptr_t) : Value() {}
Value::Value(bool value) : Value(Raw(value)) {}
Value::Value(double value) : Value(Raw(value)) {}
Value::Value(const char* value) : Value(Raw(value ? std::string(value) : std::string())) {}
Value::Value(std::string value) : Value(Raw(std::move(value))) {}
Value::Value(std::string_view value) : Value(Raw(std::string(value))) {}

Value::Value(Raw raw) : root_(std::make_shared<Raw>(std::move(raw))), node_(root_.get()) {}

Value Value::fromRaw(Raw raw) {
  return Value(std::move(raw));
}

Value Value::object() {
  return Value(Raw::object());
}

Value Value::object(std::initializer_list<std::pair<std::string, Value>> members) {
  Value result = object();
  for (const auto& [key, value] : members) result.set(key, value);
  return result;
}

Value Value::array() {
  return Value(Raw::array());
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

Type Value::type() const {
  switch (node_->type()) {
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
  return node_->is_boolean();
}
bool Value::isNumber() const {
  return node_->is_number();
}
bool Value::isInteger() const {
  return node_->is_number_integer();
}
bool Value::isDouble() const {
  return node_->is_number_float();
}
bool Value::isString() const {
  return node_->is_string();
}
bool Value::isArray() const {
  return node_->is_array();
}
bool Value::isObject() const {
  return node_->is_object();
}

Value Value::child(const Raw* node) const {
  return Value(root_, node);
}

Value Value::operator[](std::string_view key) const {
  if (!node_->is_object()) return Value();
  auto it = node_->find(key);
  if (it == node_->end()) return Value();
  return child(&*it);
}

Value Value::element(std::size_t index) const {
  if (!node_->is_array() || index >= node_->size()) return Value();
  return child(&(*node_)[index]);
}

bool Value::contains(std::string_view key) const {
  return node_->is_object() && node_->find(key) != node_->end();
}

std::size_t Value::size() const {
  return node_->is_structured() ? node_->size() : 0;
}

std::vector<std::string> Value::keys() const {
  std::vector<std::string> names;
  if (!node_->is_object()) return names;
  names.reserve(node_->size());
  for (auto it = node_->begin(); it != node_->end(); ++it) names.push_back(it.key());
  return names;
}

std::string Value::asText(std::string_view fallback) const {
  switch (node_->type()) {
    case Raw::value_t::string:
      return node_->get_ref<const std::string&>();
    case Raw::value_t::boolean:
      return node_->get<bool>() ? "true" : "false";
    case Raw::value_t::number_integer:
      return std::to_string(node_->get<std::int64_t>());
    case Raw::value_t::number_unsigned:
      return std::to_string(node_->get<std::uint64_t>());
    case Raw::value_t::number_float: {
      double value = node_->get<double>();
      return foundation::shortestDecimal(std::isfinite(value) ? value : 0.0);
    }
    default:
      return std::string(fallback);
  }
}

double Value::asDouble(double fallback) const {
  switch (node_->type()) {
    case Raw::value_t::number_integer:
      return static_cast<double>(node_->get<std::int64_t>());
    case Raw::value_t::number_unsigned:
      return static_cast<double>(node_->get<std::uint64_t>());
    case Raw::value_t::number_float: {
      double value = node_->get<double>();
      return std::isfinite(value) ? value : 0.0;
    }
    case Raw::value_t::boolean:
      return node_->get<bool>() ? 1.0 : 0.0;
    case Raw::value_t::string: {
      double value = 0;
      return parseDecimal(node_->get_ref<const std::string&>(), value) ? value : fallback;
    }
    default:
      return fallback;
  }
}

std::int64_t Value::asInt64(std::int64_t fallback) const {
  switch (node_->type()) {
    case Raw::value_t::number_integer:
      return node_->get<std::int64_t>();
    case Raw::value_t::number_unsigned: {
      auto value = node_->get<std::uint64_t>();
      return value > static_cast<std::uint64_t>(kInt64Max) ? kInt64Max
                                                           : static_cast<std::int64_t>(value);
    }
    case Raw::value_t::number_float:
      return saturatingTruncate(node_->get<double>());
    case Raw::value_t::boolean:
      return node_->get<bool>() ? 1 : 0;
    case Raw::value_t::string: {
      const auto& text = node_->get_ref<const std::string&>();
      std::int64_t exact = 0;
      if (parseInteger(text, exact)) return exact;  // exact beyond 2^53
      double value = 0;
      return parseDecimal(text, value) ? saturatingTruncate(value) : fallback;
    }
    default:
      return fallback;
  }
}

bool Value::asBool(bool fallback) const {
  return node_->is_boolean() ? node_->get<bool>() : fallback;
}

std::vector<Value> Value::asArray() const {
  std::vector<Value> elements;
  if (!node_->is_array()) return elements;
  elements.reserve(node_->size());
  for (const auto& element : *node_) elements.push_back(child(&element));
  return elements;
}

Value::Raw& Value::mutableNode() {
  // A tree shared with another Value, or a Value that is a view into part of a tree, gets
  // its own copy first, so a change is never seen through another Value.
  if (!root_ || root_.use_count() > 1 || node_ != root_.get()) {
    root_ = std::make_shared<Raw>(*node_);
    node_ = root_.get();
  }
  return *root_;
}

Value& Value::set(std::string_view key, Value value) {
  Raw& node = mutableNode();
  if (!node.is_object()) node = Raw::object();
  node[std::string(key)] = value.raw();  // an existing member keeps its position
  return *this;
}

Value& Value::append(Value value) {
  Raw& node = mutableNode();
  if (!node.is_array()) node = Raw::array();
  node.push_back(value.raw());
  return *this;
}

bool Value::remove(std::string_view key) {
  if (!contains(key)) return false;
  Raw& node = mutableNode();
  node.erase(node.find(key));
  return true;
}

foundation::Result<std::string> Value::renderPretty(int indent) const {
  return render(*node_, indent < 0 ? 0 : indent);
}

foundation::Result<std::string> Value::renderCompact() const {
  return render(*node_, -1);
}

foundation::Result<Value> tryParse(std::string_view text) {
  Raw raw = Raw::parse(text, nullptr, /*allow_exceptions=*/false);
  if (raw.is_discarded()) return makeError(ErrorKind::Parse, "the text is not JSON");
  return Value::fromRaw(std::move(raw));
}

Value parse(std::string_view text) {
  auto result = tryParse(text);
  return result.ok() ? std::move(result).value() : Value();
}

}  // namespace corvane::json

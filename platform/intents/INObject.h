#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/intents/KeyedCoding.h"

namespace corvane::intents {

// A value an intent parameter can hold when its type is the app's own: an identifier (may be
// absent), the text shown for it, and how to say it (may be absent). Subclasses add no
// fields; they give the class its own archived name. Two objects are equal when the three
// values are equal, whatever their class. A value type; any thread.
class INObject : public SecureCoding {
 public:
  static constexpr std::string_view kClassName = "INObject";
  static constexpr bool kSupportsSecureCoding = true;

  INObject(std::optional<std::string> identifier, std::string displayString,
           std::optional<std::string> pronunciationHint);
  INObject(std::optional<std::string> identifier, std::string displayString);
  // Decoded: the values under "identifier", "displayString" and "pronunciationHint"; a value
  // that is absent or not text reads as absent ("" for the display string).
  explicit INObject(const KeyedUnarchiver& coder);

  const std::optional<std::string>& identifier() const { return identifier_; }
  const std::string& displayString() const { return displayString_; }
  const std::optional<std::string>& pronunciationHint() const { return pronunciationHint_; }

  std::string_view className() const override { return kClassName; }
  bool supportsSecureCoding() const override { return kSupportsSecureCoding; }
  void encode(KeyedArchiver& coder) const override;

  bool operator==(const INObject& other) const;
  std::size_t hash() const;

 private:
  std::optional<std::string> identifier_;
  std::string displayString_;
  std::optional<std::string> pronunciationHint_;
};

// The options offered for a parameter: a flat list, no sections.
template <class T>
class INObjectCollection {
 public:
  explicit INObjectCollection(std::vector<T> items) : items_(std::move(items)) {}
  const std::vector<T>& allItems() const { return items_; }

 private:
  std::vector<T> items_;
};

}  // namespace corvane::intents

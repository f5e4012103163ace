/*
 * Holds a parameter value of three strings and carries it through keyed archives. encode writes
 * only the values that are present, and the coder constructor reads them back, so absent stays
 * absent and empty stays empty across a round trip. Equality and hash use the same three values
 * and ignore the class name.
 */
#include "platform/intents/INObject.h"

#include <functional>

namespace corvane::intents {

INObject::INObject(std::optional<std::string> identifier, std::string displayString,
                   std::optional<std::string> pronunciationHint)
    : identifier_(std::move(identifier)),
      displayString_(std::move(displayString)),
      pronunciationHint_(std::move(pronunciationHint)) {}

INObject::INObject(std::optional<std::string> identifier, std::string displayString)
    : INObject(std::move(identifier), std::move(displayString), std::nullopt) {}

INObject::INObject(const KeyedUnarchiver& coder)
    : identifier_(coder.decodeString("identifier")),
      displayString_(coder.decodeString("displayString").value_or("")),
      pronunciationHint_(coder.decodeString("pronunciationHint")) {}

void INObject::encode(KeyedArchiver& coder) const {
  if (identifier_) coder.encode("identifier", *identifier_);
  coder.encode("displayString", displayString_);
  if (pronunciationHint_) coder.encode("pronunciationHint", *pronunciationHint_);
}

bool INObject::operator==(const INObject& other) const {
  return identifier_ == other.identifier_ && displayString_ == other.displayString_ &&
         pronunciationHint_ == other.pronunciationHint_;
}

std::size_t INObject::hash() const {
  std::size_t seed = 0;
  auto mix = [&seed](const std::optional<std::string>& value) {
    // An absent value hashes apart from an empty one.
    const std::size_t h = value ? std::hash<std::string>{}(*value) + 1 : 0;
    // Each step folds the previous seed in, so the order of the three mixes is part of the result.
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(identifier_);
  // displayString_ converts to an engaged optional here, so an empty display string still mixes
  // hash("")+1, never 0.
  mix(displayString_);
  mix(pronunciationHint_);
  return seed;
}

}  // namespace corvane::intents

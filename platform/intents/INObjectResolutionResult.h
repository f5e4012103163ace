#pragma once

#include <memory>
#include <vector>

#include "platform/intents/INObject.h"

namespace corvane::intents {

// How the system should go on with a parameter's value: take the one object, let the user
// pick among several, ask the user to confirm one (or none), ask for a value, or go on
// without one. A value type.
class INObjectResolutionResult {
 public:
  enum class Kind {
    success,
    disambiguation,
    confirmationRequired,
    needsValue,
    notRequired,
    unsupported
  };

  static INObjectResolutionResult success(std::shared_ptr<const INObject> object);
  static INObjectResolutionResult disambiguation(
      std::vector<std::shared_ptr<const INObject>> objects);
  // `object` may be null.
  static INObjectResolutionResult confirmationRequired(std::shared_ptr<const INObject> object);
  static INObjectResolutionResult needsValue();
  static INObjectResolutionResult notRequired();
  static INObjectResolutionResult unsupported();

  Kind kind() const { return kind_; }
  // The object of a success or confirmation, the choices of a disambiguation.
  const std::vector<std::shared_ptr<const INObject>>& objects() const { return objects_; }

 protected:
  INObjectResolutionResult(Kind kind, std::vector<std::shared_ptr<const INObject>> objects)
      : kind_(kind), objects_(std::move(objects)) {}

 private:
  Kind kind_;
  std::vector<std::shared_ptr<const INObject>> objects_;
};

}  // namespace corvane::intents

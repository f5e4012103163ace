/*
 * Builds resolution results by kind through named factories over the protected constructor. Only
 * success, disambiguation and confirmationRequired pass objects in; the other three always hold an
 * empty list.
 */
#include "platform/intents/INObjectResolutionResult.h"

namespace corvane::intents {

INObjectResolutionResult INObjectResolutionResult::success(std::shared_ptr<const INObject> object) {
  return INObjectResolutionResult(Kind::success, {std::move(object)});
}

INObjectResolutionResult INObjectResolutionResult::disambiguation(
    std::vector<std::shared_ptr<const INObject>> objects) {
  return INObjectResolutionResult(Kind::disambiguation, std::move(objects));
}

INObjectResolutionResult INObjectResolutionResult::confirmationRequired(
    std::shared_ptr<const INObject> object) {
  std::vector<std::shared_ptr<const INObject>> objects;
  // A null object leaves the list empty, so a confirmation with nothing to confirm has
  // objects().size() == 0 rather than one null entry.
  if (object) objects.push_back(std::move(object));
  return INObjectResolutionResult(Kind::confirmationRequired, std::move(objects));
}

INObjectResolutionResult INObjectResolutionResult::needsValue() {
  return INObjectResolutionResult(Kind::needsValue, {});
}

INObjectResolutionResult INObjectResolutionResult::notRequired() {
  return INObjectResolutionResult(Kind::notRequired, {});
}

INObjectResolutionResult INObjectResolutionResult::unsupported() {
  return INObjectResolutionResult(Kind::unsupported, {});
}

}  // namespace corvane::intents

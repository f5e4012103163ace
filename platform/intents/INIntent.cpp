/*
 * Moves intent parameters and a response's activity type into and out of keyed archives.
 * Parameters live in a name-keyed map that decoding fills, the accessors read and change, and
 * encode writes back as one nested container under kParametersKey.
 */
#include "platform/intents/INIntent.h"

namespace corvane::intents {

namespace {
constexpr std::string_view kUserActivityKey = "userActivityType";
}  // namespace

INIntent::INIntent(const KeyedUnarchiver& coder, const std::vector<std::string>& allowedClasses) {
  auto parameters = coder.decodeContainer(kParametersKey);
  // An archive without a readable parameters container yields an intent with no parameters.
  if (!parameters.ok()) return;
  for (const std::string& name : parameters->keys()) {
    auto value = parameters->decodeObject<INObject>(name, allowedClasses);
    // A parameter that fails to decode is skipped, so one bad entry does not discard the others.
    if (value.ok()) parameters_[name] = *value;
  }
}

std::shared_ptr<const INObject> INIntent::parameterValue(std::string_view name) const {
  auto found = parameters_.find(name);
  return found == parameters_.end() ? nullptr : found->second;
}

void INIntent::setParameterValue(std::string_view name, std::shared_ptr<const INObject> value) {
  if (!value) {
    if (auto found = parameters_.find(name); found != parameters_.end()) parameters_.erase(found);
    return;
  }
  parameters_[std::string(name)] = std::move(value);
}

std::vector<std::string> INIntent::parameterNames() const {
  std::vector<std::string> names;
  // Names come out in the map's sorted order.
  for (const auto& [name, value] : parameters_) names.push_back(name);
  return names;
}

void INIntent::encode(KeyedArchiver& coder) const {
  KeyedArchiver parameters("INParameters");
  for (const auto& [name, value] : parameters_) parameters.encodeObject(name, *value);
  coder.encodeContainer(kParametersKey, parameters);
}

INIntentResponse::INIntentResponse(const KeyedUnarchiver& coder) {
  if (auto type = coder.decodeString(kUserActivityKey)) userActivity_ = UserActivity{*type};
}

void INIntentResponse::encode(KeyedArchiver& coder) const {
  // Without an activity the key is omitted, so decoding yields none.
  if (userActivity_) coder.encode(kUserActivityKey, userActivity_->activityType);
}

std::shared_ptr<void> INExtension::handler(const INIntent&) {
  return shared_from_this();
}

}  // namespace corvane::intents

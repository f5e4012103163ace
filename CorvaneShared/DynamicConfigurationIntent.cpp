/*
 * Implements the configuration intent's place parameter and its archiving, the response codes,
 * typed place resolution, and the handler's default answers. Archiving and unarchiving first
 * register Place with the class registry, once per process, so a place can be coded by its plain
 * name. Both fall back to a fresh intent rather than failing. The resolution factories copy each
 * Place into a shared const object and wrap the general result. The default handlers call a
 * completion only when one is set.
 */
#include "CorvaneShared/DynamicConfigurationIntent.h"

#include <mutex>

namespace corvane::shared {

using intents::KeyedArchiver;
using intents::KeyedUnarchiver;

// ---- DynamicConfigurationIntent -----------------------------------------------------------

DynamicConfigurationIntent::DynamicConfigurationIntent(const KeyedUnarchiver& coder)
    : INIntent(coder, {std::string(Place::kClassName)}) {}

// The cast yields null both when the parameter is unset and when it holds an object that is not a
// Place.
std::shared_ptr<const Place> DynamicConfigurationIntent::place() const {
  return std::dynamic_pointer_cast<const Place>(parameterValue(kPlaceParameter));
}

void DynamicConfigurationIntent::setPlace(std::shared_ptr<const Place> place) {
  setParameterValue(kPlaceParameter, std::move(place));
}

void DynamicConfigurationIntent::registerClasses() {
  // call_once registers Place exactly once, even when archive and unarchive first run on several
  // threads at the same time.
  static std::once_flag once;
  std::call_once(once, [] { intents::ClassRegistry::registerClass<Place>(); });
}

std::string DynamicConfigurationIntent::archive(const DynamicConfigurationIntent& intent) {
  registerClasses();
  // Every part of the intent supports secure coding and holds UTF-8 text from the system, so
  // archiving does not fail; should it, the widget is stored as never configured.
  return KeyedArchiver::archivedText(intent).valueOr("");
}

DynamicConfigurationIntent DynamicConfigurationIntent::unarchive(std::string_view archived) {
  registerClasses();
  // Empty text skips the unarchiver entirely; damaged text still reaches it and falls back to the
  // default intent through valueOr.
  if (archived.empty()) return {};
  return KeyedUnarchiver::unarchivedObject<DynamicConfigurationIntent>(archived).valueOr({});
}

// ---- Response -----------------------------------------------------------------------------

std::optional<DynamicConfigurationIntentResponseCode> responseCodeFromRawValue(int raw) {
  // The bounds are the first and last codes, which rests on the codes running contiguously from 0
  // to 6: 6 gives failureRequiringAppLaunch, while 7 or -1 give nullopt.
  if (raw < 0 ||
      raw > rawValue(DynamicConfigurationIntentResponseCode::failureRequiringAppLaunch)) {
    return std::nullopt;
  }
  return static_cast<DynamicConfigurationIntentResponseCode>(raw);
}

DynamicConfigurationIntentResponse::DynamicConfigurationIntentResponse(
    DynamicConfigurationIntentResponseCode code, std::optional<intents::UserActivity> userActivity)
    : code_(code) {
  // The code is set in the initializer list; the user activity, possibly nullopt, goes through the
  // base class setter.
  setUserActivity(std::move(userActivity));
}

// ---- Resolution ---------------------------------------------------------------------------

PlaceResolutionResult PlaceResolutionResult::success(const Place& place) {
  // The base result takes shared pointers to INObject, so the place is copied into a new shared
  // const Place.
  return PlaceResolutionResult(
      INObjectResolutionResult::success(std::make_shared<const Place>(place)));
}

PlaceResolutionResult PlaceResolutionResult::disambiguation(const std::vector<Place>& places) {
  std::vector<std::shared_ptr<const intents::INObject>> objects;
  // The places keep their order, each copied into its own shared object.
  for (const Place& place : places) objects.push_back(std::make_shared<const Place>(place));
  return PlaceResolutionResult(INObjectResolutionResult::disambiguation(std::move(objects)));
}

PlaceResolutionResult PlaceResolutionResult::confirmationRequired(
    const std::optional<Place>& place) {
  // Without a place, a null pointer is passed as the object to confirm.
  return PlaceResolutionResult(INObjectResolutionResult::confirmationRequired(
      place ? std::make_shared<const Place>(*place) : nullptr));
}

// ---- Handling defaults --------------------------------------------------------------------

void DynamicConfigurationIntentHandling::confirm(const DynamicConfigurationIntent&,
                                                 ResponseCompletion completion) {
  // A null completion is skipped, so calling with none does nothing.
  if (completion) {
    completion(DynamicConfigurationIntentResponse(DynamicConfigurationIntentResponseCode::ready,
                                                  std::nullopt));
  }
}

void DynamicConfigurationIntentHandling::handle(const DynamicConfigurationIntent&,
                                                ResponseCompletion completion) {
  if (completion) {
    completion(DynamicConfigurationIntentResponse(DynamicConfigurationIntentResponseCode::success,
                                                  std::nullopt));
  }
}

std::optional<Place> DynamicConfigurationIntentHandling::defaultPlace(
    const DynamicConfigurationIntent&) {
  return std::nullopt;
}

void DynamicConfigurationIntentHandling::providePlaceOptions(const DynamicConfigurationIntent&,
                                                             ListCompletion completion) {
  // Both arguments are nullopt, meaning no list and no error.
  if (completion) completion(std::nullopt, std::nullopt);
}

}  // namespace corvane::shared

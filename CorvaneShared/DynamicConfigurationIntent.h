#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/intents/INIntent.h"
#include "platform/intents/INObject.h"
#include "platform/intents/INObjectResolutionResult.h"
#include "platform/widgets/WidgetBundle.h"

namespace corvane::shared {

// The widgets' configuration intent and its place, as both the widget extension and the
// Intents extension build it: what one process archives, the other reads.

// A saved place a widget can show: identifier and display string are both the saved city's
// name. Archived with secure coding under the plain class name "Place"; equal to any object
// with the same identifier, display string and pronunciation hint.
class Place : public intents::INObject {
 public:
  static constexpr std::string_view kClassName = "Place";

  Place(std::optional<std::string> identifier, std::string displayString,
        std::optional<std::string> pronunciationHint)
      : INObject(std::move(identifier), std::move(displayString), std::move(pronunciationHint)) {}
  Place(std::optional<std::string> identifier, std::string displayString)
      : INObject(std::move(identifier), std::move(displayString)) {}
  explicit Place(const intents::KeyedUnarchiver& coder) : INObject(coder) {}

  std::string_view className() const override { return kClassName; }
};

// The widgets' configuration: one parameter, "place", absent until the user picks a saved
// place for the widget (the widget then shows the app's current location). The system keeps
// it archived with each placed widget and hands it to the timeline provider on every request.
// A value type; any thread.
class DynamicConfigurationIntent : public intents::INIntent {
 public:
  static constexpr std::string_view kClassName = "DynamicConfigurationIntent";
  static constexpr std::string_view kPlaceParameter = "place";

  DynamicConfigurationIntent() = default;
  // Decoded; a place archived as any class but Place is left out.
  explicit DynamicConfigurationIntent(const intents::KeyedUnarchiver& coder);

  std::shared_ptr<const Place> place() const;
  void setPlace(std::shared_ptr<const Place> place);

  std::string_view className() const override { return kClassName; }

  // The archived text of an intent, and back: "" or damaged text gives a fresh intent.
  static std::string archive(const DynamicConfigurationIntent& intent);
  static DynamicConfigurationIntent unarchive(std::string_view archived);
  // Makes Place known to the keyed coder by its plain name (done by the coding above).
  static void registerClasses();
};

// The handler's answer codes, raw values 0 to 6.
enum class DynamicConfigurationIntentResponseCode {
  unspecified = 0,
  ready = 1,
  continueInApp = 2,
  inProgress = 3,
  success = 4,
  failure = 5,
  failureRequiringAppLaunch = 6,
};

// The code of a raw value; nullopt outside 0...6.
std::optional<DynamicConfigurationIntentResponseCode> responseCodeFromRawValue(int raw);
constexpr int rawValue(DynamicConfigurationIntentResponseCode code) {
  return static_cast<int>(code);
}

// A handler's answer to the intent. The code is 0 (unspecified) after creation and after
// decoding, until whoever handles the intent sets one.
class DynamicConfigurationIntentResponse : public intents::INIntentResponse {
 public:
  static constexpr std::string_view kClassName = "DynamicConfigurationIntentResponse";

  DynamicConfigurationIntentResponse() = default;
  explicit DynamicConfigurationIntentResponse(const intents::KeyedUnarchiver& coder)
      : INIntentResponse(coder) {}
  DynamicConfigurationIntentResponse(DynamicConfigurationIntentResponseCode code,
                                     std::optional<intents::UserActivity> userActivity);

  DynamicConfigurationIntentResponseCode code() const { return code_; }
  void setCode(DynamicConfigurationIntentResponseCode code) { code_ = code; }

  std::string_view className() const override { return kClassName; }

 private:
  DynamicConfigurationIntentResponseCode code_ =
      DynamicConfigurationIntentResponseCode::unspecified;
};

// How the system resolves a place. Only places are accepted: the general forms that take any
// object are hidden by these.
class PlaceResolutionResult : public intents::INObjectResolutionResult {
 public:
  static PlaceResolutionResult success(const Place& place);
  static PlaceResolutionResult disambiguation(const std::vector<Place>& places);
  static PlaceResolutionResult confirmationRequired(const std::optional<Place>& place);

 private:
  explicit PlaceResolutionResult(intents::INObjectResolutionResult result)
      : INObjectResolutionResult(std::move(result)) {}
};

// What an intents handler of this intent does. Only the place options are required; the
// other operations answer with their defaults.
class DynamicConfigurationIntentHandling {
 public:
  using PlaceCollection = intents::INObjectCollection<Place>;
  using OptionsCompletion =
      std::function<void(std::optional<PlaceCollection>, std::optional<foundation::Error>)>;
  using ResponseCompletion = std::function<void(DynamicConfigurationIntentResponse)>;
  using ListCompletion =
      std::function<void(std::optional<std::vector<Place>>, std::optional<foundation::Error>)>;

  virtual ~DynamicConfigurationIntentHandling() = default;

  virtual void providePlaceOptionsCollection(const DynamicConfigurationIntent& intent,
                                             OptionsCompletion completion) = 0;

  // Defaults: confirm and handle answer "ready" and "success"; no default place; the older
  // list form answers nothing.
  virtual void confirm(const DynamicConfigurationIntent& intent, ResponseCompletion completion);
  virtual void handle(const DynamicConfigurationIntent& intent, ResponseCompletion completion);
  virtual std::optional<Place> defaultPlace(const DynamicConfigurationIntent& intent);
  virtual void providePlaceOptions(const DynamicConfigurationIntent& intent,
                                   ListCompletion completion);
};

}  // namespace corvane::shared

// How the widget host carries a widget's configuration between processes.
template <>
struct corvane::widgets::IntentCoding<corvane::shared::DynamicConfigurationIntent> {
  static std::string archive(const corvane::shared::DynamicConfigurationIntent& intent) {
    return corvane::shared::DynamicConfigurationIntent::archive(intent);
  }
  static corvane::shared::DynamicConfigurationIntent unarchive(std::string_view archived) {
    return corvane::shared::DynamicConfigurationIntent::unarchive(archived);
  }
};

#pragma once

#include <memory>

#include "CorvaneShared/DynamicConfigurationIntent.h"
#include "platform/intents/INIntent.h"

namespace corvane::intents {

// The widgets' configuration intent, shared with the widget extension.
using shared::DynamicConfigurationIntent;
using shared::DynamicConfigurationIntentHandling;
using shared::Place;

// The extension's principal object: it handles every intent itself, and offers as the
// configuration's places one Place per distinct saved city of the app ("location_city" of
// each row of the app group's saved cities), in the app's order. Keeps no state; any thread.
class IntentHandler : public INExtension, public DynamicConfigurationIntentHandling {
 public:
  static std::shared_ptr<IntentHandler> make();

  // Itself, whatever the intent.
  std::shared_ptr<void> handler(const INIntent& intent) override;

  // Completes once, before it returns, with the places and no error. The intent's own values
  // are not read. A store that is missing, not text, not JSON or not an array gives no place;
  // a row without a usable city gives one place named "" (once).
  void providePlaceOptionsCollection(const DynamicConfigurationIntent& intent,
                                     OptionsCompletion completion) override;

  // The places themselves, as the options above list them.
  static std::vector<Place> placeOptions();

 protected:
  IntentHandler() = default;
};

}  // namespace corvane::intents

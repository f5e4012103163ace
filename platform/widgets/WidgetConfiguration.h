#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/TimelineProvider.h"
#include "platform/widgets/View.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::widgets {

// What a widget tells the host about itself. A widget with no family is legal: it is never
// offered or placed. A bundle's list may hold several widgets of one kind.
struct WidgetConfigurationDescription {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> supportedFamilies;  // in the order the widget declares them
  std::string intentType;                       // "" for a widget without configuration
  // The configuration modifiers in the order they were applied ("configurationDisplayName",
  // "description", "supportedFamilies").
  std::vector<std::string> appliedModifiers;

  bool isOffered() const { return !supportedFamilies.empty(); }
  bool supports(WidgetFamily family) const;
};

// The widgets of a list that the gallery offers (those with a family), in list order.
std::vector<WidgetConfigurationDescription> galleryWidgets(
    const std::vector<WidgetConfigurationDescription>& widgets);

// The families a widget supports when its configuration does not say.
std::vector<WidgetFamily> defaultSupportedFamilies();

// An intent-configured widget: its kind, the intent type that configures it, the provider of
// its timelines and the view of an entry. The modifiers return a changed copy, so a widget's
// body reads like a chain: IntentConfiguration(...).configurationDisplayName(n).description(d)
// .supportedFamilies({...}). Main thread.
template <TimelineEntry Entry, class Intent>
class IntentConfiguration {
 public:
  using Provider = IntentTimelineProvider<Entry, Intent>;
  using Content = std::function<View(const Entry&)>;

  IntentConfiguration(std::string kind, std::string intentType, std::shared_ptr<Provider> provider,
                      Content content)
      : provider_(std::move(provider)), content_(std::move(content)) {
    description_.kind = std::move(kind);
    description_.intentType = std::move(intentType);
    description_.supportedFamilies = defaultSupportedFamilies();
  }

  IntentConfiguration configurationDisplayName(std::string name) const {
    IntentConfiguration copy = *this;
    copy.description_.displayName = std::move(name);
    copy.description_.appliedModifiers.emplace_back("configurationDisplayName");
    return copy;
  }
  IntentConfiguration description(std::string text) const {
    IntentConfiguration copy = *this;
    copy.description_.description = std::move(text);
    copy.description_.appliedModifiers.emplace_back("description");
    return copy;
  }
  IntentConfiguration supportedFamilies(std::vector<WidgetFamily> families) const {
    IntentConfiguration copy = *this;
    copy.description_.supportedFamilies = std::move(families);
    copy.description_.appliedModifiers.emplace_back("supportedFamilies");
    return copy;
  }

  const WidgetConfigurationDescription& info() const { return description_; }
  const std::string& kind() const { return description_.kind; }
  Provider& provider() const { return *provider_; }
  const std::shared_ptr<Provider>& providerPointer() const { return provider_; }
  // The view of one entry.
  View content(const Entry& entry) const { return content_ ? content_(entry) : View(); }

 private:
  WidgetConfigurationDescription description_;
  std::shared_ptr<Provider> provider_;
  Content content_;
};

}  // namespace corvane::widgets

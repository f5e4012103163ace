/*
 * Keeps an extension's services in a map keyed by name, so lookups by `string_view` need no string
 * copy and `serviceNames` comes out sorted.
 */
#include "platform/extensions/ExtensionRegistry.h"

#include "platform/extensions/WidgetBundleService.h"

namespace corvane::extensions {

// Null services are ignored; the name is read before the pointer is moved into the map.
void ExtensionRegistry::offer(std::shared_ptr<ExtensionService> service) {
  if (!service) return;
  std::string name = service->name();
  services_[std::move(name)] = std::move(service);
}

void ExtensionRegistry::offerWidgetBundle(std::shared_ptr<const widgets::WidgetBundle> bundle) {
  offer(std::make_shared<WidgetBundleService>(std::move(bundle)));
}

std::shared_ptr<ExtensionService> ExtensionRegistry::service(std::string_view name) const {
  auto found = services_.find(name);
  return found == services_.end() ? nullptr : found->second;
}

std::vector<std::string> ExtensionRegistry::serviceNames() const {
  std::vector<std::string> names;
  for (const auto& [name, service] : services_) names.push_back(name);
  return names;
}

}  // namespace corvane::extensions

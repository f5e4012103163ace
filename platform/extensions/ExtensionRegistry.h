#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extensions/ExtensionService.h"

namespace corvane::widgets {
class WidgetBundle;
}

namespace corvane::extensions {

// What an extension offers, filled by its entry when its process loads it: one service per
// name. A widget extension offers its widget bundle; other kinds of extension offer their own
// services. Main thread.
class ExtensionRegistry {
 public:
  // Adds `service`, replacing one of the same name.
  void offer(std::shared_ptr<ExtensionService> service);
  // Offers a widget bundle as the "widgets" service (see WidgetBundleService).
  void offerWidgetBundle(std::shared_ptr<const widgets::WidgetBundle> bundle);

  std::shared_ptr<ExtensionService> service(std::string_view name) const;
  std::vector<std::string> serviceNames() const;

 private:
  std::map<std::string, std::shared_ptr<ExtensionService>, std::less<>> services_;
};

}  // namespace corvane::extensions

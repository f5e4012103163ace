/*
 * Keeps one process-wide map from class name to delegate factory, guarded by a mutex so
 * registration and lookup may run on any thread; registering a name again replaces its factory.
 */
#include "platform/ui/ApplicationDelegate.h"

#include <map>
#include <mutex>

namespace corvane::ui {
namespace {

struct Classes {
  std::mutex mutex;
  std::map<std::string, ApplicationDelegate::Factory, std::less<>> factories;
};

Classes& classes() {
  static Classes c;
  return c;
}

}  // namespace

void ApplicationDelegate::registerClass(std::string name, Factory factory) {
  auto& c = classes();
  std::lock_guard lock(c.mutex);
  c.factories[std::move(name)] = std::move(factory);
}

std::shared_ptr<ApplicationDelegate> ApplicationDelegate::make(const std::string& name) {
  Factory factory;
  {
    auto& c = classes();
    std::lock_guard lock(c.mutex);
    auto it = c.factories.find(name);
    if (it == c.factories.end()) return nullptr;
    // The factory is copied out so it runs after the lock is released; a name registered with an
    // empty factory also yields nullptr.
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

}  // namespace corvane::ui

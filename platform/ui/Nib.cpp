/*
 * Holds a process-wide map from nib name to the owner type it was registered for and a factory
 * taking an untyped owner pointer. A mutex guards every access. Registering a name again replaces
 * its entry. Instantiation looks the name up, requires the exact owner type, and runs the factory.
 */
#include "platform/ui/Nib.h"

#include <map>
#include <mutex>

namespace corvane::ui {
namespace {

struct Entry {
  std::type_index owner;
  std::function<std::vector<std::shared_ptr<View>>(void*)> factory;
};

struct NibRegistry {
  std::mutex mutex;
  // std::less<> lets find() take a string_view without building a std::string.
  std::map<std::string, Entry, std::less<>> nibs;
};

NibRegistry& nibRegistry() {
  // A function-local static is initialised once even when first used from several threads.
  static NibRegistry r;
  return r;
}

}  // namespace

void Nib::registerErased(std::string name, std::type_index owner, ErasedFactory factory) {
  auto& r = nibRegistry();
  std::lock_guard lock(r.mutex);
  r.nibs.insert_or_assign(std::move(name), Entry{owner, std::move(factory)});
}

std::vector<std::shared_ptr<View>> Nib::instantiateErased(std::string_view name,
                                                          std::type_index owner, void* ownerPtr) {
  ErasedFactory factory;
  {
    auto& r = nibRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.nibs.find(name);
    // The type must match exactly, so an owner of a derived class does not match a nib registered
    // for its base.
    if (it == r.nibs.end() || it->second.owner != owner) return {};
    factory = it->second.factory;
  }
  // The factory is copied and run after the lock is released. A factory can therefore register or
  // instantiate nibs itself without deadlocking on the non-recursive mutex.
  return factory ? factory(ownerPtr) : std::vector<std::shared_ptr<View>>{};
}

bool Nib::exists(std::string_view name) {
  auto& r = nibRegistry();
  std::lock_guard lock(r.mutex);
  return r.nibs.find(name) != r.nibs.end();
}

void Nib::unregisterNib(std::string_view name) {
  auto& r = nibRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.nibs.find(name);
  if (it != r.nibs.end()) r.nibs.erase(it);
}

}  // namespace corvane::ui

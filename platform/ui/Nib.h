#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/ui/View.h"

namespace corvane::ui {

// Reusable view trees by name. A nib's factory builds its top-level views and connects their
// outlets to an owner of the type it was registered for. Process-wide, thread-safe registry.
class Nib {
 public:
  template <class Owner>
  using Factory = std::function<std::vector<std::shared_ptr<View>>(Owner* owner)>;

  template <class Owner>
  static void registerNib(std::string name, Factory<Owner> factory) {
    registerErased(std::move(name), typeid(Owner), [factory = std::move(factory)](void* owner) {
      return factory(static_cast<Owner*>(owner));
    });
  }
  // The nib's top-level views, outlets connected to `owner` (which may be null). Empty when
  // the nib is missing or registered for another owner type.
  template <class Owner>
  static std::vector<std::shared_ptr<View>> instantiate(std::string_view name, Owner* owner) {
    return instantiateErased(name, typeid(Owner), owner);
  }
  static bool exists(std::string_view name);
  static void unregisterNib(std::string_view name);

 private:
  using ErasedFactory = std::function<std::vector<std::shared_ptr<View>>(void*)>;
  static void registerErased(std::string name, std::type_index owner, ErasedFactory factory);
  static std::vector<std::shared_ptr<View>> instantiateErased(std::string_view name,
                                                              std::type_index owner,
                                                              void* ownerPtr);
};

}  // namespace corvane::ui

/*
 * Holds the process-wide registry behind ViewKinds: kinds by name, each with a factory and a type
 * test, plus property setters grouped by class. addProperty appends or replaces a setter in its
 * class's group and drops the per-class cache. propertiesOf fills that cache on the first request
 * for a dynamic type. It walks the groups newest first and keeps the first setter seen for each
 * key. The platform's kinds register on the first access to the registry.
 */
#include "platform/ui/ViewKinds.h"

#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

#include "platform/ui/PlatformViewKinds.h"

namespace corvane::ui {
namespace {

struct Kind {
  ViewKinds::Factory make;
  ViewKinds::Test test;
};

// The properties registered for one class, in the order they were added.
struct PropertyGroup {
  std::type_index type;
  // Wording for errors, taken from the first registration for the class. Later holders strings for
  // the same type are ignored.
  std::string holders;
  ViewKinds::Test test;
  std::vector<std::pair<std::string, ViewKinds::Setter>> properties;
};

struct KindRegistry {
  // std::less<> allows lookup by string_view without building a string.
  std::map<std::string, Kind, std::less<>> kinds;
  std::vector<PropertyGroup> groups;  // in the order their classes were first registered
  // A scene asks for every view's properties: what each class of view has is worked out once,
  // and again after a registration.
  std::map<std::type_index, std::vector<std::pair<std::string_view, const ViewKinds::Setter*>>>
      byClass;
  // Every key registered for any class; isProperty answers from this set.
  std::set<std::string, std::less<>> keys;
};

KindRegistry& kindRegistry() {
  static KindRegistry registry;
  // The platform's own kinds register through the public calls, which come back here: the
  // flag is set first so that they find the registry as it is.
  static bool platformKindsAdded = false;
  if (!platformKindsAdded) {
    // addPlatformViewKinds reaches this function again through the ViewKinds calls. Setting the
    // flag first stops that from recursing.
    platformKindsAdded = true;
    addPlatformViewKinds();
  }
  return registry;
}

}  // namespace

void ViewKinds::add(std::string name, Factory factory, Test test) {
  // A name already registered is replaced.
  kindRegistry().kinds[std::move(name)] = Kind{std::move(factory), std::move(test)};
}

bool ViewKinds::contains(std::string_view name) {
  return kindRegistry().kinds.find(name) != kindRegistry().kinds.end();
}

std::shared_ptr<View> ViewKinds::make(std::string_view name) {
  auto kind = kindRegistry().kinds.find(name);
  return kind == kindRegistry().kinds.end() ? nullptr : kind->second.make();
}

bool ViewKinds::isKindOf(const View& view, std::string_view name) {
  auto kind = kindRegistry().kinds.find(name);
  return kind != kindRegistry().kinds.end() && kind->second.test(view);
}

void ViewKinds::addProperty(std::type_index type, const std::string& holders, Test test,
                            std::string key, Setter set) {
  // Cached lists hold pointers into the groups' vectors, which may move when they grow, so the
  // whole cache is dropped.
  kindRegistry().byClass.clear();
  kindRegistry().keys.insert(key);
  auto& groups = kindRegistry().groups;
  auto group = std::find_if(groups.begin(), groups.end(),
                            [&](const PropertyGroup& g) { return g.type == type; });
  if (group == groups.end()) {
    groups.push_back(PropertyGroup{type, holders, std::move(test), {}});
    group = std::prev(groups.end());
  }
  auto& properties = group->properties;
  auto same = std::find_if(properties.begin(), properties.end(),
                           [&](const auto& property) { return property.first == key; });
  if (same != properties.end()) {
    same->second = std::move(set);
  } else {
    properties.emplace_back(std::move(key), std::move(set));
  }
}

bool ViewKinds::isProperty(std::string_view key) {
  return kindRegistry().keys.find(key) != kindRegistry().keys.end();
}

const std::vector<std::pair<std::string_view, const ViewKinds::Setter*>>& ViewKinds::propertiesOf(
    const View& view) {
  auto& known = kindRegistry().byClass;
  // Keyed by dynamic type, so all views of one class share one list, built on the first request.
  auto [found, added] = known.try_emplace(std::type_index(typeid(view)));
  auto& out = found->second;
  if (!added) return out;
  const auto& groups = kindRegistry().groups;
  // A derived class's group was registered after its base's, so it is visited first. For a key
  // both classes have, the derived setter is kept and the base's is skipped.
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if (!group->test(view)) continue;
    for (const auto& [key, set] : group->properties) {
      const bool shadowed = std::any_of(out.begin(), out.end(),
                                        [&key = key](const auto& own) { return own.first == key; });
      if (!shadowed) out.emplace_back(key, &set);
    }
  }
  return out;
}

std::string ViewKinds::holdersOf(std::string_view key) {
  std::vector<const std::string*> holders;
  for (const auto& group : kindRegistry().groups) {
    for (const auto& property : group.properties) {
      // A key registered for several classes collects each class's holders, in registration order.
      if (property.first == key) holders.push_back(&group.holders);
    }
  }
  std::string out;
  for (std::size_t i = 0; i < holders.size(); ++i) {
    // Three holders A, B and C give "A, B and C"; two give "A and B"; one gives just A.
    if (i > 0) out += i + 1 == holders.size() ? " and " : ", ";
    out += *holders[i];
  }
  return out;
}

}  // namespace corvane::ui

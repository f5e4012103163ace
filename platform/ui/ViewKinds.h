#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

namespace corvane::ui {

namespace detail {
template <class T>
bool isA(const View& view) {
  if constexpr (std::is_same_v<T, View>) {
    return true;
  } else {
    return dynamic_cast<const T*>(&view) != nullptr;
  }
}
}  // namespace detail

class SceneValue;

// The kinds of view a scene file may name, by class name: "View", "Label", "ImageView",
// "Button", "ScrollView", "PageControl", "Slider", "Switch", "ActivityIndicatorView",
// "TableView", and whatever kinds the app adds (its own views, a map, a chart...); and the
// properties a scene may set on them, registered with the class that has them:
//
//     ViewKinds::add<Gauge>("Gauge");
//     ViewKinds::properties<Gauge>("gauges").add(
//         "needle", [](Gauge& gauge, const SceneValue& value) { gauge.setNeedle(value.number());
//         });
//
// A view has the properties of its own class and of every class it derives from.
// Process-wide; main thread only.
class ViewKinds {
 public:
  using Factory = std::function<std::shared_ptr<View>()>;
  using Test = std::function<bool(const View&)>;
  using Setter = std::function<void(View&, const SceneValue&)>;

  // The properties of the views that are a T; `holders` names those views in errors ("a
  // property for labels and buttons").
  template <class T>
  class PropertyList {
   public:
    explicit PropertyList(std::string holders) : holders_(std::move(holders)) {}
    // Registers (or replaces) the property `key` of T. Register a class's properties after
    // those of the classes it derives from; a class that registers a property its base has
    // replaces the base's for its own views.
    PropertyList& add(std::string key, std::function<void(T&, const SceneValue&)> set) {
      ViewKinds::addProperty(
          typeid(T), holders_, [](const View& view) { return detail::isA<T>(view); },
          std::move(key),
          [set = std::move(set)](View& view, const SceneValue& value) {
            set(static_cast<T&>(view), value);
          });
      return *this;
    }

   private:
    std::string holders_;
  };

  // Registers (or replaces) `name`: `T::make()` makes one, and a view is of the kind when it is
  // a T (or derives from one).
  template <class T>
  static void add(std::string name) {
    add(
        std::move(name), [] { return T::make(); },
        [](const View& view) { return detail::isA<T>(view); });
  }
  static void add(std::string name, Factory factory, Test test);

  static bool contains(std::string_view name);
  // A new view of the kind; nullptr for an unknown kind.
  static std::shared_ptr<View> make(std::string_view name);
  // Whether `view` is of the kind `name` (false for an unknown kind).
  static bool isKindOf(const View& view, std::string_view name);

  template <class T>
  static PropertyList<T> properties(std::string holders) {
    return PropertyList<T>(std::move(holders));
  }
  static void addProperty(std::type_index type, const std::string& holders, Test test,
                          std::string key, Setter set);

  // Whether any view has the property `key`.
  static bool isProperty(std::string_view key);
  // The properties `view` has, in the order a scene sets them: its own class's first, then
  // those of the classes it derives from (so that a base property such as "hidden" has the
  // last word over what a derived one does), each class's in the order they were added.
  // Valid until the next registration.
  static const std::vector<std::pair<std::string_view, const Setter*>>& propertiesOf(
      const View& view);
  // The views that have `key`, as errors name them: "labels and buttons".
  static std::string holdersOf(std::string_view key);
};

}  // namespace corvane::ui

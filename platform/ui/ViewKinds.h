#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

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

// The kinds of view a scene file may name, by class name: "View", "Label", "ImageView",
// "Button", "ScrollView", "PageControl", "Slider", "Switch", "ActivityIndicatorView",
// "TableView", and whatever kinds the app adds (its own views, a map, a chart...).
// Process-wide; main thread only.
class ViewKinds {
 public:
  using Factory = std::function<std::shared_ptr<View>()>;
  using Test = std::function<bool(const View&)>;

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
};

}  // namespace corvane::ui

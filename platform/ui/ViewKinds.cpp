#include "platform/ui/ViewKinds.h"

#include <map>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace corvane::ui {
namespace {

struct Kind {
  ViewKinds::Factory make;
  ViewKinds::Test test;
};

template <class T>
Kind kindOf() {
  return {[] { return T::make(); }, [](const View& view) { return detail::isA<T>(view); }};
}

std::map<std::string, Kind, std::less<>>& registry() {
  static std::map<std::string, Kind, std::less<>> kinds{
      {"View", kindOf<View>()},
      {"Label", kindOf<Label>()},
      {"ImageView", kindOf<ImageView>()},
      {"Button", kindOf<Button>()},
      {"ScrollView", kindOf<ScrollView>()},
      {"PageControl", kindOf<PageControl>()},
      {"Slider", kindOf<Slider>()},
      {"Switch", kindOf<Switch>()},
      {"ActivityIndicatorView", kindOf<ActivityIndicatorView>()},
      {"TableView", kindOf<TableView>()},
  };
  return kinds;
}

}  // namespace

void ViewKinds::add(std::string name, Factory factory, Test test) {
  registry()[std::move(name)] = Kind{std::move(factory), std::move(test)};
}

bool ViewKinds::contains(std::string_view name) {
  return registry().find(name) != registry().end();
}

std::shared_ptr<View> ViewKinds::make(std::string_view name) {
  auto kind = registry().find(name);
  return kind == registry().end() ? nullptr : kind->second.make();
}

bool ViewKinds::isKindOf(const View& view, std::string_view name) {
  auto kind = registry().find(name);
  return kind != registry().end() && kind->second.test(view);
}

}  // namespace corvane::ui

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/base/Result.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"

namespace corvane::ui {

// What a controller of type Owner offers a scene: its outlets (weak view fields) and its
// actions (methods without arguments), by the names the scene file uses. Each controller
// writes one table; connect() joins a built scene to a controller.
//
//     ui::SceneConnections<CityListUIViewController> connections;
//     CityListUIViewController::connectOutlets(connections);  // see CORVANE_SCENE_OUTLETS
//     connections.action("actionBack", &CityListUIViewController::actionBack);
template <class Owner>
class SceneConnections {
 public:
  // `field` and `method` may belong to a base class of Owner.
  template <class V, class Base>
  requires std::is_base_of_v<Base, Owner> SceneConnections& outlet(std::string name,
                                                                   std::weak_ptr<V> Base::*field) {
    outlets_[std::move(name)] = [field](Owner& owner, const std::shared_ptr<View>& view) {
      auto typed = std::dynamic_pointer_cast<V>(view);
      if (typed) static_cast<Base&>(owner).*field = typed;
      return static_cast<bool>(typed);
    };
    return *this;
  }
  template <class Base>
  requires std::is_base_of_v<Base, Owner> SceneConnections& action(std::string name,
                                                                   void (Base::*method)()) {
    actions_[std::move(name)] = [method](Owner& owner) { (static_cast<Base&>(owner).*method)(); };
    return *this;
  }

  // Sets `owner`'s outlets to the scene's views and makes the views send their actions to
  // it: a tap runs the action, a control sends it for its event. Actions hold `owner` (which
  // lives in a shared_ptr) weakly and do nothing once it is gone. Fails (InvalidInput) on an
  // outlet or action the owner does not have, or a view of another class than its outlet's;
  // `owner` may then be partly connected.
  foundation::Status connect(const SceneInstance& scene, Owner& owner) const {
    for (const auto& [name, view] : scene.outlets) {
      auto set = outlets_.find(name);
      if (set == outlets_.end()) return fail("no outlet \"" + name + "\"");
      if (!set->second(owner, view)) return fail("outlet \"" + name + "\" is of another class");
    }
    const std::shared_ptr<Owner> self = std::static_pointer_cast<Owner>(owner.shared_from_this());
    const std::weak_ptr<Owner> weak = self;
    for (const auto& action : scene.actions) {
      auto method = actions_.find(action.name);
      if (method == actions_.end()) return fail("no action \"" + action.name + "\"");
      auto run = [weak, method = method->second] {
        if (auto target = weak.lock()) method(*target);
      };
      if (!action.event) {
        action.view->setTapAction(run);
      } else if (auto control = std::dynamic_pointer_cast<Control>(action.view)) {
        control->addTarget(std::static_pointer_cast<const void>(self), *action.event,
                           [run](Control&) { run(); });
      }
    }
    return foundation::ok();
  }

 private:
  static foundation::Error fail(std::string message) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput, std::move(message));
  }

  std::map<std::string, std::function<bool(Owner&, const std::shared_ptr<View>&)>, std::less<>>
      outlets_;
  std::map<std::string, std::function<void(Owner&)>, std::less<>> actions_;
};

}  // namespace corvane::ui

// A screen's outlets, each spelt once, in a table beside its controller: a macro LIST(X) that
// expands X(view type, outlet name) for each outlet (one per line, the lines joined with
// backslashes), such as
//
//     CORVANE_CITY_LIST_OUTLETS(X): X(HeaderUIView, headerView) X(ui::TableView, tableCityList)
//
// CORVANE_SCENE_OUTLETS(CORVANE_CITY_LIST_OUTLETS), in the public part of the controller's
// class, declares a weak field for each outlet and
//
//     template <class Owner>
//     static void connectOutlets(ui::SceneConnections<Owner>& connections);
//
// which adds every outlet of the table to a scene's connections, under its field's name. A
// controller derived from another with a table adds both tables (Base::connectOutlets, then
// its own).
#define CORVANE_SCENE_OUTLET_FIELD(Type, name) std::weak_ptr<Type> name;
#define CORVANE_SCENE_OUTLET_CONNECTION(Type, name) connections.outlet(#name, &Owner::name);
#define CORVANE_SCENE_OUTLETS(LIST)                                                 \
  LIST(CORVANE_SCENE_OUTLET_FIELD)                                                  \
  template <class Owner>                                                            \
  static void connectOutlets(::corvane::ui::SceneConnections<Owner>& connections) { \
    LIST(CORVANE_SCENE_OUTLET_CONNECTION)                                           \
  }

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/SceneMetrics.h"
#include "platform/ui/SceneTheme.h"
#include "platform/ui/View.h"

namespace corvane::ui {

// The views of one built scene: the root (the size of the screen) holding the scene's views,
// the views that are outlets, by name, and the actions the views send. SceneConnections hands
// them to the controller. The root owns every view.
struct SceneInstance {
  struct Action {
    std::shared_ptr<View> view;
    std::optional<ControlEvent> event;  // nullopt: a tap on a view that is not a control
    std::string name;                   // the controller's action
  };
  std::shared_ptr<View> root;
  std::vector<std::pair<std::string, std::shared_ptr<View>>> outlets;
  std::vector<Action> actions;
};

// A scene as its file says it: the layout of one screen, read from the bundle's
// scenes/<identifier>.json (comments allowed), and built into views for a screen.
//
//     {
//       "size": [390, 844],                         // the screen the scene is drawn for
//       "defaults": {"Label": {"textColor": "text"}},  // properties every view of a kind gets
//       "views": [                                   // the root's subviews, back to front
//         {"kind": "Label", "outlet": "labelTitle", "frame": [16, 42, 358, 36],
//          "font": ["Minecraft", 32], "textKey": "title"},
//         {"kind": "Button", "style": "key", "frame": [16, 784, 44, 44], "image": "041-setting",
//          "actions": {"touchUpInside": "actionSetting"}}
//       ]
//     }
//
// A view: "kind" (a ViewKinds name; "View" when absent), "outlet" (the controller's outlet),
// "frame" ([x, y, width, height] in the design's points, or "fill" for the parent's bounds)
// or "iconFrame" ([x, y, side] for a 16-pixel picture), "pad" (how it differs on a pad:
// {"dy": points down, before stretching; "height": its own height in pad points, about the
// stretched frame's middle}), "style" (a style of the theme), "bands" (a band of the theme:
// the view is filled with its colour steps), "actions" ({"tap" or a control event:
// the controller's action}), "views" (its subviews), and its properties:
//
//   any view    background (a colour name), cornerRadius, border ([width, colour name]),
//               clips, alpha, tag, interaction, contentMode, hidden
//   any control enabled
//   Label       font ([family or "system", size]), textColor, alignment, lines,
//               fitWidth (the smallest scale the text shrinks to), text, textKey (a key of
//               the localisation tables)
//   ImageView   image
//   Button      image, imageScale (the picture at this many times its pixels on the phone,
//               whole multiples elsewhere, centred), imageInset (a fraction of the width on
//               each side), imageContentMode, title, titleKey (a key of the localisation
//               tables), titleFont ([family or "system", size]), titleColor,
//               disabledTitleColor (the title's colour while the button is not enabled); font
//               and textColor also set the title's
//   Slider      range ([minimum, maximum]), value, trackColors ([filled colour, empty colour])
//   PageControl pages, dotColor, currentDotColor
//   and those the app registers with its own kinds (ViewKinds::properties)
//
// Properties come from the kind's defaults, then the style, then the view itself; a view's
// own class's are set before those of the classes it derives from. Frames,
// icons and fonts follow the pad rule of SceneMetrics.
//
// Repeated views: {"repeat": {"count": 10, "first": 1, "columns": 1, "step": [0, 34]},
// "views": [...]} adds the views once for each of `count` cells (left to right, then down;
// cell k moved by its column times step[0] and its row times step[1]), with "{n}" in an outlet,
// text, text key or image name replaced by first + k. A view with "every": 2 appears in every
// second cell only (the first, the third...).
//
// A value type; building reads the process-wide ViewKinds and runs on the main thread.
class Scene {
 public:
  // Errors (Parse, InvalidInput) name the scene and, when building, the view.
  static foundation::Result<Scene> parse(std::string_view text, std::string name);
  static foundation::Result<Scene> load(const std::filesystem::path& file);
  // scenes/<identifier>.json of the main bundle, read on first use and kept.
  static foundation::Result<Scene> named(std::string_view identifier);

  const std::string& name() const { return name_; }
  Size designSize() const { return design_; }

  // New views of the scene for a screen; InvalidInput names the first view the scene cannot
  // build (an unknown kind, key, colour, style, image or font, a property its kind does not
  // have, an outlet named twice...).
  foundation::Result<SceneInstance> instantiate(const SceneTheme& theme,
                                                const SceneMetrics& metrics) const;

  // Whether `key` is a property a view or a style may carry.
  static bool isViewProperty(std::string_view key);
  // The JSON of a scene or theme file: JSON text in which `//` and `/* */` comments outside
  // strings are skipped. Parse errors name no position.
  static foundation::Result<json::Value> parseDocument(std::string_view text);

 private:
  std::string name_;
  Size design_;
  json::Value defaults_;
  json::Value views_;
};

}  // namespace corvane::ui

/*
 * Parses scene documents, which are JSON with comments allowed, and builds view trees from them.
 * parse checks the top level and the defaults, and keeps "views" unchecked. Each instantiate runs
 * a fresh Builder with a theme and metrics, which walks the views recursively. Repeats expand
 * templates, each view gets a frame, then merged properties, bands, an outlet and actions. Builder
 * throws SceneError with a path, and instantiate turns it into an InvalidInput error prefixed with
 * the scene's name. named caches scenes loaded from the bundle.
 */
#include "platform/ui/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneValue.h"
#include "platform/ui/ViewKinds.h"

namespace corvane::ui {
namespace {

using foundation::ErrorKind;
using foundation::makeError;

// Keys the builder handles itself; any other key on a view must be a registered view property.
constexpr std::array<std::string_view, 10> kStructure = {
    "kind", "outlet", "frame", "iconFrame", "pad", "style", "bands", "actions", "views", "every"};

constexpr std::array<std::pair<std::string_view, ControlEvent>, 5> kControlEvents = {{
    {"touchDown", ControlEvent::touchDown},
    {"touchUpInside", ControlEvent::touchUpInside},
    {"touchUpOutside", ControlEvent::touchUpOutside},
    {"touchCancel", ControlEvent::touchCancel},
    {"valueChanged", ControlEvent::valueChanged},
}};

// Returns nullopt for a name not in the table; makeView turns that into an "unknown event" error.
std::optional<ControlEvent> controlEvent(std::string_view name) {
  for (const auto& [key, event] : kControlEvents) {
    if (key == name) return event;
  }
  return std::nullopt;
}

bool contains(const auto& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

class Builder {
 public:
  Builder(const json::Value& defaults, const SceneTheme& theme, const SceneMetrics& metrics)
      : defaults_(defaults), theme_(theme), metrics_(metrics) {}

  SceneInstance build(const json::Value& views) {
    // The root view covers the metrics' screen size, and every top-level entry is added to it.
    instance_.root = View::make(Rect{{0, 0}, metrics_.screen()});
    buildList(views, *instance_.root, {0, 0}, std::nullopt, "views");
    return std::move(instance_);
  }

 private:
  void buildList(const json::Value& list, View& parent, Point offset, std::optional<int> n,
                 const std::string& path) {
    // A missing list passes this check, so views without "views" need no children.
    if (!list.isNull() && !list.isArray()) throw SceneError{path + " is not a list"};
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json::Value entry = list[i];
      const std::string where = path + "[" + std::to_string(i) + "]";
      // An entry holding "repeat" is treated as a repeat, not as a view.
      if (entry.contains("repeat")) {
        buildRepeat(entry, parent, where);
      } else {
        buildView(entry, parent, offset, n, where);
      }
    }
  }

  // A repeat's numbers replace those of any repeat around it.
  void buildRepeat(const json::Value& entry, View& parent, const std::string& where) {
    for (const auto& key : entry.keys()) {
      if (key != "repeat" && key != "views") {
        throw SceneError{where + ": a repeat holds only \"repeat\" and \"views\", not \"" + key +
                         "\""};
      }
    }
    const json::Value repeat = entry["repeat"];
    for (const auto& key : repeat.keys()) {
      if (key != "count" && key != "first" && key != "columns" && key != "step") {
        throw SceneError{where + ": unknown repeat key \"" + key + "\""};
      }
    }
    // "count" is required, "first" and "columns" default to 1, and "step" is required as two
    // numbers.
    const int count = static_cast<int>(read(repeat["count"], where + ": count").number());
    const int first = repeat.contains("first")
                          ? static_cast<int>(read(repeat["first"], where + ": first").number())
                          : 1;
    const int columns =
        repeat.contains("columns")
            ? static_cast<int>(read(repeat["columns"], where + ": columns").number())
            : 1;
    if (count < 0 || columns < 1) throw SceneError{where + ": count or columns out of range"};
    const auto step = read(repeat["step"], where + ": step").numbers(2);
    const json::Value templates = entry["views"];
    for (int k = 0; k < count; ++k) {
      // Lays copies out row by row. For example, with columns 3 and step [100, 50], copy 4 sits at
      // (100, 50).
      const Point offset{(k % columns) * step[0], (k / columns) * step[1]};
      for (std::size_t t = 0; t < templates.size(); ++t) {
        const json::Value view = templates[t];
        if (view.contains("every")) {
          const int every = static_cast<int>(read(view["every"], where + ": every").number());
          if (every < 1) throw SceneError{where + ": \"every\" below 1"};
          // With "every" 2, a template is built only for copies 0, 2, 4 and so on.
          if (k % every != 0) continue;
        }
        // The view's number is first + k, so by default the copies are numbered 1 to count.
        buildView(view, parent, offset, first + k, where + ".views[" + std::to_string(t) + "]");
      }
    }
  }

  Rect frameOf(const json::Value& entry, const View& parent, Point offset) const {
    const json::Value pad = entry["pad"];
    for (const auto& key : pad.keys()) {
      if (key != "dy" && key != "height") throw SceneError{"unknown pad key \"" + key + "\""};
    }
    // A "fill" frame takes the parent's bounds and ignores the repeat offset; a pad change there
    // is an error.
    if (entry["frame"].isString() && entry["frame"].asText() == "fill") {
      if (entry.contains("pad")) throw SceneError{"a filling frame has no pad changes"};
      return parent.bounds();
    }
    // Pad adjustments apply only when the metrics say the device is a pad, but their keys are
    // checked on every device.
    const double dy =
        metrics_.isPad() && pad.contains("dy") ? read(pad["dy"], "pad dy").number() : 0;
    Rect frame;
    if (entry.contains("frame")) {
      const auto f = read(entry["frame"], "frame").numbers(4);
      frame = metrics_.frame(Rect::make(f[0] + offset.x, f[1] + offset.y + dy, f[2], f[3]));
    } else if (entry.contains("iconFrame")) {
      const auto f = read(entry["iconFrame"], "iconFrame").numbers(3);
      frame = metrics_.iconFrame({f[0] + offset.x, f[1] + offset.y + dy}, f[2]);
    } else {
      throw SceneError{"no frame or iconFrame"};
    }
    if (metrics_.isPad() && pad.contains("height")) {
      const double height = read(pad["height"], "pad height").number();
      // Keeps the vertical centre when the pad gives a new height. For example, midY 100 and
      // height 40 put the top at 80.
      frame = Rect::make(frame.x(), std::round(frame.midY() - height / 2), frame.width(), height);
    }
    return frame;
  }

  void buildView(const json::Value& entry, View& parent, Point offset, std::optional<int> n,
                 const std::string& where) {
    if (!entry.isObject()) throw SceneError{where + " is not an object"};
    // A view without "kind" is a plain View. The outlet is read as numbered text using the repeat
    // number.
    const std::string kind = entry.contains("kind") ? read(entry["kind"], "kind").text() : "View";
    const std::string outlet =
        entry.contains("outlet") ? read(entry["outlet"], "outlet", n).numberedText() : "";
    std::shared_ptr<View> view;
    try {
      // Any error inside is rethrown prefixed with the outlet or, without one, with the view's
      // path and kind.
      view = makeView(entry, kind, outlet, parent, offset, n);
    } catch (const SceneError& error) {
      // Named by its outlet, or by its place in the file.
      throw SceneError{(outlet.empty() ? where + " (" + kind + ")" : "\"" + outlet + "\"") + ": " +
                       error.message};
    }
    // Children are placed relative to their parent, so the offset resets, but they keep the repeat
    // number.
    buildList(entry["views"], *view, {0, 0}, n, where + ".views");
  }

  std::shared_ptr<View> makeView(const json::Value& entry, const std::string& kind,
                                 const std::string& outlet, View& parent, Point offset,
                                 std::optional<int> n) {
    for (const auto& key : entry.keys()) {
      if (!contains(kStructure, key) && !ViewKinds::isProperty(key)) {
        throw SceneError{"unknown key \"" + key + "\""};
      }
    }
    // The frame is set before properties are applied, because some properties, such as imageScale,
    // read it.
    auto view = ViewKinds::make(kind);
    if (!view) throw SceneError{"unknown kind \"" + kind + "\""};
    view->setFrame(frameOf(entry, parent, offset));
    parent.addSubview(view);
    applyProperties(*view, entry, n);
    if (entry.contains("bands")) addBands(*view, read(entry["bands"], "bands").text());
    if (!outlet.empty()) {
      // Outlet names must be unique across the whole instance; the existing ones are searched
      // linearly.
      for (const auto& [existing, other] : instance_.outlets) {
        if (existing == outlet) throw SceneError{"outlet named twice"};
      }
      instance_.outlets.emplace_back(outlet, view);
    }
    const json::Value actions = entry["actions"];
    for (const auto& event : actions.keys()) {
      SceneInstance::Action action{view, std::nullopt, read(actions[event], "action").text()};
      // "tap" may go on any view and has no control event. Every other key must name a control
      // event and needs a Control.
      if (event != "tap") {
        action.event = controlEvent(event);
        if (!action.event) throw SceneError{"unknown event \"" + event + "\""};
        if (!dynamic_cast<Control*>(view.get())) {
          throw SceneError{"only controls send \"" + event + "\""};
        }
      }
      instance_.actions.push_back(std::move(action));
    }
    return view;
  }

  // The kind's defaults, then the style, then the view's own.
  void applyProperties(View& view, const json::Value& entry, std::optional<int> n) {
    // Later sources overwrite earlier ones by key. Only registered property names are kept, so
    // structure keys drop out.
    std::map<std::string, json::Value, std::less<>> values;
    auto merge = [&values](const json::Value& from) {
      for (const auto& key : from.keys()) {
        if (ViewKinds::isProperty(key)) values[key] = from[key];
      }
    };
    for (const auto& kind : defaults_.keys()) {
      // Defaults are merged for every kind the view is a kind of, in the order defaults lists
      // them.
      if (ViewKinds::isKindOf(view, kind)) merge(defaults_[kind]);
    }
    if (entry.contains("style")) {
      const std::string style = read(entry["style"], "style").text();
      const json::Value* styled = theme_.style(style);
      if (!styled) throw SceneError{"the theme has no style \"" + style + "\""};
      merge(*styled);
    }
    merge(entry);
    const auto& properties = ViewKinds::propertiesOf(view);
    for (const auto& [key, value] : values) {
      const bool has =
          std::any_of(properties.begin(), properties.end(),
                      [&key = key](const auto& property) { return property.first == key; });
      // Every gathered value must belong to this view's kinds; otherwise the error names the kinds
      // that do have it.
      if (!has) throw SceneError{"\"" + key + "\" is for " + ViewKinds::holdersOf(key)};
    }
    // Values are applied in registration order, not in the map's key order.
    for (const auto& [key, set] : properties) {
      if (auto found = values.find(key); found != values.end()) {
        (*set)(view, read(found->second, std::string(key), n));
      }
    }
    // Asks a button to lay out again after its title, image and insets have changed.
    if (auto* button = dynamic_cast<Button*>(&view)) button->setNeedsLayout();
  }

  SceneValue read(const json::Value& value, std::string what,
                  std::optional<int> n = std::nullopt) const {
    return SceneValue(value, std::move(what), theme_, metrics_, n);
  }

  void addBands(View& view, const std::string& band) const {
    const std::vector<Color>* colors = theme_.bands(band);
    if (!colors) throw SceneError{"the theme has no band \"" + band + "\""};
    const Rect b = view.bounds();
    // Rounds the step height up. For example, a height of 100 and 3 colours give steps at 0, 34
    // and 68, the last cut to 32.
    const double height = std::ceil(b.height() / static_cast<double>(colors->size()));
    // Whole-point steps, the last one cut at the bottom edge, and all of them inside the
    // view's rounded corners (its border is drawn over them).
    if (view.layer().cornerRadius > 0) view.setClipsToBounds(true);
    double y = 0;
    for (const Color& color : *colors) {
      // Rounding up can run past the bottom before the colours do. For example, height 5 and 4
      // colours give steps of 2 at 0, 2 and 4, and the fourth is skipped.
      if (y >= b.height()) break;
      auto step = View::make(Rect::make(0, y, b.width(), std::min(height, b.height() - y)));
      step->setBackgroundColor(color);
      step->setUserInteractionEnabled(false);
      view.addSubview(step);
      y += height;
    }
  }

  const json::Value& defaults_;
  const SceneTheme& theme_;
  const SceneMetrics& metrics_;
  SceneInstance instance_;
};

}  // namespace

bool Scene::isViewProperty(std::string_view key) {
  return ViewKinds::isProperty(key);
}

foundation::Result<json::Value> Scene::parseDocument(std::string_view text) {
  // Comments become spaces; strings (with their escapes) pass through untouched.
  std::string plain;
  plain.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      plain.push_back(c);
      // An escaped character is copied with its backslash, so an escaped quote does not end the
      // string.
      if (c == '\\' && i + 1 < text.size()) {
        plain.push_back(text[++i]);
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      plain.push_back(' ');
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const auto end = text.find("*/", i + 2);
      if (end == std::string_view::npos) {
        return makeError(ErrorKind::Parse, "a comment is not closed");
      }
      // Moves i to the comment's closing slash; the loop's increment then steps past it.
      i = end + 1;
      plain.push_back(' ');
    } else {
      // A quote outside a comment starts a string, in which slashes are left alone.
      inString = c == '"';
      plain.push_back(c);
    }
  }
  return json::tryParse(plain);
}

foundation::Result<Scene> Scene::parse(std::string_view source, std::string name) {
  auto document = parseDocument(source);
  if (!document) return makeError(ErrorKind::Parse, name + ": " + document.error().message);
  for (const auto& key : document->keys()) {
    if (key != "size" && key != "defaults" && key != "views") {
      return makeError(ErrorKind::InvalidInput, name + ": unknown key \"" + key + "\"");
    }
  }
  const json::Value size = (*document)["size"];
  // "size" must be two positive numbers, the design size of the scene.
  if (!size.isArray() || size.size() != 2 || !size[0].isNumber() || !size[1].isNumber() ||
      size[0].asDouble() <= 0 || size[1].asDouble() <= 0) {
    return makeError(ErrorKind::InvalidInput, name + ": \"size\" is not [width, height]");
  }
  Scene scene;
  scene.name_ = std::move(name);
  scene.design_ = {size[0].asDouble(), size[1].asDouble()};
  scene.defaults_ = (*document)["defaults"];
  // Property names in defaults are checked at parse time, while the views are checked only at
  // instantiate.
  for (const auto& kind : scene.defaults_.keys()) {
    for (const auto& key : scene.defaults_[kind].keys()) {
      if (!isViewProperty(key)) {
        return makeError(ErrorKind::InvalidInput, scene.name_ + ": defaults of \"" + kind +
                                                      "\": unknown property \"" + key + "\"");
      }
    }
  }
  scene.views_ = (*document)["views"];
  return scene;
}

foundation::Result<Scene> Scene::load(const std::filesystem::path& file) {
  auto source = foundation::DeviceDirectory::readFile(file);
  if (!source) return source.error();
  return parse(*source, file.stem().string());
}

foundation::Result<Scene> Scene::named(std::string_view identifier) {
  // Only successful loads are cached, so a failed name is looked up in the bundle again on each
  // call.
  static std::map<std::string, Scene, std::less<>> loaded;
  if (auto found = loaded.find(identifier); found != loaded.end()) return found->second;
  auto file =
      foundation::Bundle::main().pathForResource("scenes/" + std::string(identifier), "json");
  if (!file) {
    return makeError(ErrorKind::NotFound,
                     "the bundle has no scenes/" + std::string(identifier) + ".json");
  }
  auto scene = load(*file);
  if (scene) loaded.emplace(std::string(identifier), *scene);
  return scene;
}

foundation::Result<SceneInstance> Scene::instantiate(const SceneTheme& theme,
                                                     const SceneMetrics& metrics) const {
  try {
    // A fresh Builder each time lets one parsed scene be built many times with different themes
    // and metrics.
    return Builder(defaults_, theme, metrics).build(views_);
  } catch (const SceneError& error) {
    return makeError(ErrorKind::InvalidInput, name_ + ": " + error.message);
  }
}

}  // namespace corvane::ui

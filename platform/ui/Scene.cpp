#include "platform/ui/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewKinds.h"

namespace corvane::ui {
namespace {

using foundation::ErrorKind;
using foundation::makeError;

// Properties in the order they are applied: insets before the picture they place, the text
// after its font, a slider's range before its value, hiding last.
constexpr std::array<std::string_view, 32> kProperties = {
    // any view
    "background",
    "cornerRadius",
    "border",
    "clips",
    "alpha",
    "tag",
    "interaction",
    "contentMode",
    // labels
    "font",
    "textColor",
    "alignment",
    "lines",
    "fitWidth",
    "text",
    "textKey",
    // buttons' pictures
    "imageScale",
    "imageInset",
    "image",
    "imageContentMode",
    // buttons' titles
    "titleFont",
    "titleColor",
    "disabledTitleColor",
    "title",
    "titleKey",
    // sliders
    "range",
    "value",
    "trackColors",
    // page controls
    "pages",
    "dotColor",
    "currentDotColor",
    // controls, then any view
    "enabled",
    "hidden",
};

constexpr std::array<std::string_view, 10> kStructure = {
    "kind", "outlet", "frame", "iconFrame", "pad", "style", "bands", "actions", "views", "every"};

template <class Enum, std::size_t N>
std::optional<Enum> lookup(const std::array<std::pair<std::string_view, Enum>, N>& table,
                           std::string_view name) {
  for (const auto& [key, value] : table) {
    if (key == name) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, ContentMode>, 8> kContentModes = {{
    {"scaleToFill", ContentMode::scaleToFill},
    {"scaleAspectFit", ContentMode::scaleAspectFit},
    {"scaleAspectFill", ContentMode::scaleAspectFill},
    {"center", ContentMode::center},
    {"top", ContentMode::top},
    {"bottom", ContentMode::bottom},
    {"left", ContentMode::left},
    {"right", ContentMode::right},
}};

constexpr std::array<std::pair<std::string_view, TextAlignment>, 5> kAlignments = {{
    {"left", TextAlignment::left},
    {"center", TextAlignment::center},
    {"right", TextAlignment::right},
    {"justified", TextAlignment::justified},
    {"natural", TextAlignment::natural},
}};

constexpr std::array<std::pair<std::string_view, ControlEvent>, 5> kControlEvents = {{
    {"touchDown", ControlEvent::touchDown},
    {"touchUpInside", ControlEvent::touchUpInside},
    {"touchUpOutside", ControlEvent::touchUpOutside},
    {"touchCancel", ControlEvent::touchCancel},
    {"valueChanged", ControlEvent::valueChanged},
}};

bool contains(const auto& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// What the builder stops at: the message names the view.
struct BuildError {
  std::string message;
};

std::string replaceNumber(std::string text, std::optional<int> number) {
  const std::string marker = "{n}";
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
    if (!number) throw BuildError{"\"{n}\" outside a repeat in \"" + text + "\""};
    text.replace(at, marker.size(), std::to_string(*number));
  }
  return text;
}

double number(const json::Value& value, std::string_view what) {
  if (!value.isNumber()) throw BuildError{std::string(what) + " is not a number"};
  return value.asDouble();
}

std::vector<double> numbers(const json::Value& value, std::size_t count, std::string_view what) {
  if (!value.isArray() || value.size() != count) {
    throw BuildError{std::string(what) + " is not a list of " + std::to_string(count) + " numbers"};
  }
  std::vector<double> out;
  for (const auto& element : value.asArray()) out.push_back(number(element, what));
  return out;
}

bool flag(const json::Value& value, std::string_view what) {
  if (!value.isBool()) throw BuildError{std::string(what) + " is not true or false"};
  return value.asBool();
}

std::string text(const json::Value& value, std::string_view what) {
  if (!value.isString()) throw BuildError{std::string(what) + " is not text"};
  return value.asText();
}

class Builder {
 public:
  Builder(const json::Value& defaults, const SceneTheme& theme, const SceneMetrics& metrics)
      : defaults_(defaults), theme_(theme), metrics_(metrics) {}

  SceneInstance build(const json::Value& views) {
    instance_.root = View::make(Rect{{0, 0}, metrics_.screen()});
    buildList(views, *instance_.root, {0, 0}, std::nullopt, "views");
    return std::move(instance_);
  }

 private:
  void buildList(const json::Value& list, View& parent, Point offset, std::optional<int> n,
                 const std::string& path) {
    if (!list.isNull() && !list.isArray()) throw BuildError{path + " is not a list"};
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json::Value entry = list[i];
      const std::string where = path + "[" + std::to_string(i) + "]";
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
        throw BuildError{where + ": a repeat holds only \"repeat\" and \"views\", not \"" + key +
                         "\""};
      }
    }
    const json::Value repeat = entry["repeat"];
    for (const auto& key : repeat.keys()) {
      if (key != "count" && key != "first" && key != "columns" && key != "step") {
        throw BuildError{where + ": unknown repeat key \"" + key + "\""};
      }
    }
    const int count = static_cast<int>(number(repeat["count"], where + ": count"));
    const int first =
        repeat.contains("first") ? static_cast<int>(number(repeat["first"], where + ": first")) : 1;
    const int columns = repeat.contains("columns")
                            ? static_cast<int>(number(repeat["columns"], where + ": columns"))
                            : 1;
    if (count < 0 || columns < 1) throw BuildError{where + ": count or columns out of range"};
    const auto step = numbers(repeat["step"], 2, where + ": step");
    const json::Value templates = entry["views"];
    for (int k = 0; k < count; ++k) {
      const Point offset{(k % columns) * step[0], (k / columns) * step[1]};
      for (std::size_t t = 0; t < templates.size(); ++t) {
        const json::Value view = templates[t];
        if (view.contains("every")) {
          const int every = static_cast<int>(number(view["every"], where + ": every"));
          if (every < 1) throw BuildError{where + ": \"every\" below 1"};
          if (k % every != 0) continue;
        }
        buildView(view, parent, offset, first + k, where + ".views[" + std::to_string(t) + "]");
      }
    }
  }

  Rect frameOf(const json::Value& entry, const View& parent, Point offset) const {
    const json::Value pad = entry["pad"];
    for (const auto& key : pad.keys()) {
      if (key != "dy" && key != "height") throw BuildError{"unknown pad key \"" + key + "\""};
    }
    if (entry["frame"].isString() && entry["frame"].asText() == "fill") {
      if (entry.contains("pad")) throw BuildError{"a filling frame has no pad changes"};
      return parent.bounds();
    }
    const double dy = metrics_.isPad() && pad.contains("dy") ? number(pad["dy"], "pad dy") : 0;
    Rect frame;
    if (entry.contains("frame")) {
      const auto f = numbers(entry["frame"], 4, "frame");
      frame = metrics_.frame(Rect::make(f[0] + offset.x, f[1] + offset.y + dy, f[2], f[3]));
    } else if (entry.contains("iconFrame")) {
      const auto f = numbers(entry["iconFrame"], 3, "iconFrame");
      frame = metrics_.iconFrame({f[0] + offset.x, f[1] + offset.y + dy}, f[2]);
    } else {
      throw BuildError{"no frame or iconFrame"};
    }
    if (metrics_.isPad() && pad.contains("height")) {
      const double height = number(pad["height"], "pad height");
      frame = Rect::make(frame.x(), std::round(frame.midY() - height / 2), frame.width(), height);
    }
    return frame;
  }

  void buildView(const json::Value& entry, View& parent, Point offset, std::optional<int> n,
                 const std::string& where) {
    if (!entry.isObject()) throw BuildError{where + " is not an object"};
    const std::string kind = entry.contains("kind") ? text(entry["kind"], "kind") : "View";
    const std::string outlet =
        entry.contains("outlet") ? replaceNumber(text(entry["outlet"], "outlet"), n) : "";
    std::shared_ptr<View> view;
    try {
      view = makeView(entry, kind, outlet, parent, offset, n);
    } catch (const BuildError& error) {
      // Named by its outlet, or by its place in the file.
      throw BuildError{(outlet.empty() ? where + " (" + kind + ")" : "\"" + outlet + "\"") + ": " +
                       error.message};
    }
    buildList(entry["views"], *view, {0, 0}, n, where + ".views");
  }

  std::shared_ptr<View> makeView(const json::Value& entry, const std::string& kind,
                                 const std::string& outlet, View& parent, Point offset,
                                 std::optional<int> n) {
    for (const auto& key : entry.keys()) {
      if (!contains(kStructure, key) && !contains(kProperties, key)) {
        throw BuildError{"unknown key \"" + key + "\""};
      }
    }
    auto view = ViewKinds::make(kind);
    if (!view) throw BuildError{"unknown kind \"" + kind + "\""};
    view->setFrame(frameOf(entry, parent, offset));
    parent.addSubview(view);
    applyProperties(*view, entry, n);
    if (entry.contains("bands")) addBands(*view, text(entry["bands"], "bands"));
    if (!outlet.empty()) {
      for (const auto& [existing, other] : instance_.outlets) {
        if (existing == outlet) throw BuildError{"outlet named twice"};
      }
      instance_.outlets.emplace_back(outlet, view);
    }
    const json::Value actions = entry["actions"];
    for (const auto& event : actions.keys()) {
      SceneInstance::Action action{view, std::nullopt, text(actions[event], "action")};
      if (event != "tap") {
        action.event = lookup(kControlEvents, event);
        if (!action.event) throw BuildError{"unknown event \"" + event + "\""};
        if (!dynamic_cast<Control*>(view.get())) {
          throw BuildError{"only controls send \"" + event + "\""};
        }
      }
      instance_.actions.push_back(std::move(action));
    }
    return view;
  }

  // The kind's defaults, then the style, then the view's own.
  void applyProperties(View& view, const json::Value& entry, std::optional<int> n) {
    std::map<std::string, json::Value, std::less<>> properties;
    auto merge = [&properties](const json::Value& from) {
      for (const auto& key : from.keys()) {
        if (contains(kProperties, key)) properties[key] = from[key];
      }
    };
    for (const auto& kind : defaults_.keys()) {
      if (ViewKinds::isKindOf(view, kind)) merge(defaults_[kind]);
    }
    if (entry.contains("style")) {
      const std::string style = text(entry["style"], "style");
      const json::Value* styled = theme_.style(style);
      if (!styled) throw BuildError{"the theme has no style \"" + style + "\""};
      merge(*styled);
    }
    merge(entry);
    for (std::string_view key : kProperties) {
      if (auto found = properties.find(key); found != properties.end()) {
        apply(view, key, found->second, n);
      }
    }
    if (auto* button = dynamic_cast<Button*>(&view)) button->setNeedsLayout();
  }

  Color color(const json::Value& value) const {
    const std::string name = text(value, "a colour");
    auto found = theme_.color(name);
    if (!found) throw BuildError{"the theme has no colour \"" + name + "\""};
    return *found;
  }

  template <class T>
  T& as(View& view, std::string_view key, std::string_view kinds) const {
    auto* typed = dynamic_cast<T*>(&view);
    if (!typed) throw BuildError{"\"" + std::string(key) + "\" is for " + std::string(kinds)};
    return *typed;
  }

  // The label a text property sets: a label's own, or a button's title label.
  Label& textLabel(View& view, std::string_view key) const {
    if (auto* button = dynamic_cast<Button*>(&view)) return *button->titleLabel();
    return as<Label>(view, key, "labels and buttons");
  }

  std::shared_ptr<const Image> image(const std::string& name) const {
    auto picture = Image::named(name);
    if (!picture) throw BuildError{"no image \"" + name + "\""};
    return picture;
  }

  void apply(View& view, std::string_view key, const json::Value& value, std::optional<int> n) {
    if (key == "background") {
      view.setBackgroundColor(color(value));
    } else if (key == "cornerRadius") {
      view.layer().cornerRadius = number(value, key);
    } else if (key == "border") {
      if (!value.isArray() || value.size() != 2) throw BuildError{"border is not [width, colour]"};
      view.layer().borderWidth = number(value[0], "border width");
      view.layer().borderColor = color(value[1]);
    } else if (key == "clips") {
      view.setClipsToBounds(flag(value, key));
    } else if (key == "alpha") {
      view.setAlpha(number(value, key));
    } else if (key == "tag") {
      view.setTag(static_cast<int>(number(value, key)));
    } else if (key == "interaction") {
      view.setUserInteractionEnabled(flag(value, key));
    } else if (key == "contentMode") {
      view.setContentMode(contentMode(value));
    } else if (key == "enabled") {
      as<Control>(view, key, "controls").setEnabled(flag(value, key));
    } else if (key == "hidden") {
      view.setHidden(flag(value, key));
    } else if (key == "font") {
      textLabel(view, key).setFont(font(value));
    } else if (key == "textColor") {
      if (auto* button = dynamic_cast<Button*>(&view)) {
        button->setTitleColor(color(value), ControlState::normal);
      } else {
        as<Label>(view, key, "labels and buttons").setTextColor(color(value));
      }
    } else if (key == "alignment") {
      auto alignment = lookup(kAlignments, text(value, key));
      if (!alignment) throw BuildError{"unknown alignment \"" + value.asText() + "\""};
      as<Label>(view, key, "labels").setTextAlignment(*alignment);
    } else if (key == "lines") {
      as<Label>(view, key, "labels").setNumberOfLines(static_cast<int>(number(value, key)));
    } else if (key == "fitWidth") {
      auto& label = as<Label>(view, key, "labels");
      label.setAdjustsFontSizeToFitWidth(true);
      label.setMinimumScaleFactor(number(value, key));
    } else if (key == "text") {
      as<Label>(view, key, "labels").setText(replaceNumber(text(value, key), n));
    } else if (key == "textKey") {
      as<Label>(view, key, "labels")
          .setText(foundation::Bundle::main().localizedString(replaceNumber(text(value, key), n)));
    } else if (key == "title") {
      as<Button>(view, key, "buttons")
          .setTitle(replaceNumber(text(value, key), n), ControlState::normal);
    } else if (key == "titleKey") {
      as<Button>(view, key, "buttons")
          .setTitle(foundation::Bundle::main().localizedString(replaceNumber(text(value, key), n)),
                    ControlState::normal);
    } else if (key == "imageScale") {
      auto& button = as<Button>(view, key, "buttons");
      const double grid = metrics_.iconGrid(number(value, key));
      const double left = (button.frame().width() - grid) / 2;
      const double top = (button.frame().height() - grid) / 2;
      button.imageEdgeInsets = {.top = top, .left = left, .bottom = top, .right = left};
    } else if (key == "imageInset") {
      auto& button = as<Button>(view, key, "buttons");
      const double inset = button.frame().width() * number(value, key);
      button.imageEdgeInsets = {.top = inset, .left = inset, .bottom = inset, .right = inset};
    } else if (key == "image") {
      const std::string name = replaceNumber(text(value, key), n);
      if (auto* button = dynamic_cast<Button*>(&view)) {
        button->setImage(image(name), ControlState::normal);
      } else {
        as<ImageView>(view, key, "image views and buttons").setImage(image(name));
      }
    } else if (key == "imageContentMode") {
      as<Button>(view, key, "buttons").imageView()->setContentMode(contentMode(value));
    } else if (key == "titleFont") {
      as<Button>(view, key, "buttons").titleLabel()->setFont(font(value));
    } else if (key == "titleColor") {
      as<Button>(view, key, "buttons").setTitleColor(color(value), ControlState::normal);
    } else if (key == "disabledTitleColor") {
      as<Button>(view, key, "buttons").setTitleColor(color(value), ControlState::disabled);
    } else if (key == "range") {
      const auto range = numbers(value, 2, "range");
      as<Slider>(view, key, "sliders").setRange(range[0], range[1]);
    } else if (key == "value") {
      as<Slider>(view, key, "sliders").setValue(number(value, key));
    } else if (key == "trackColors") {
      if (!value.isArray() || value.size() != 2) {
        throw BuildError{"trackColors is not [filled colour, empty colour]"};
      }
      auto& slider = as<Slider>(view, key, "sliders");
      slider.minimumTrackTintColor = color(value[0]);
      slider.maximumTrackTintColor = color(value[1]);
    } else if (key == "pages") {
      as<PageControl>(view, key, "page controls")
          .setNumberOfPages(static_cast<int>(number(value, key)));
    } else if (key == "dotColor") {
      as<PageControl>(view, key, "page controls").pageIndicatorTintColor = color(value);
    } else if (key == "currentDotColor") {
      as<PageControl>(view, key, "page controls").currentPageIndicatorTintColor = color(value);
    }
  }

  ContentMode contentMode(const json::Value& value) const {
    auto mode = lookup(kContentModes, text(value, "contentMode"));
    if (!mode) throw BuildError{"unknown content mode \"" + value.asText() + "\""};
    return *mode;
  }

  Font font(const json::Value& value) const {
    if (!value.isArray() || value.size() != 2 || !value[0].isString()) {
      throw BuildError{"font is not [family, size]"};
    }
    const std::string family = value[0].asText();
    const double size = metrics_.fontSize(number(value[1], "font size"));
    if (family == "system") return Font::system(size);
    auto named = Font::named(family, size);
    if (!named) throw BuildError{"no font family \"" + family + "\""};
    return *named;
  }

  void addBands(View& view, const std::string& band) const {
    const std::vector<Color>* colors = theme_.bands(band);
    if (!colors) throw BuildError{"the theme has no band \"" + band + "\""};
    const Rect b = view.bounds();
    const double height = std::ceil(b.height() / static_cast<double>(colors->size()));
    // Whole-point steps, the last one cut at the bottom edge, and all of them inside the
    // view's rounded corners (its border is drawn over them).
    if (view.layer().cornerRadius > 0) view.setClipsToBounds(true);
    double y = 0;
    for (const Color& color : *colors) {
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
  return contains(kProperties, key);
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
      i = end + 1;
      plain.push_back(' ');
    } else {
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
  if (!size.isArray() || size.size() != 2 || !size[0].isNumber() || !size[1].isNumber() ||
      size[0].asDouble() <= 0 || size[1].asDouble() <= 0) {
    return makeError(ErrorKind::InvalidInput, name + ": \"size\" is not [width, height]");
  }
  Scene scene;
  scene.name_ = std::move(name);
  scene.design_ = {size[0].asDouble(), size[1].asDouble()};
  scene.defaults_ = (*document)["defaults"];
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
    return Builder(defaults_, theme, metrics).build(views_);
  } catch (const BuildError& error) {
    return makeError(ErrorKind::InvalidInput, name_ + ": " + error.message);
  }
}

}  // namespace corvane::ui

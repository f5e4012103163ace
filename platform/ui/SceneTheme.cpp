/*
 * Reads a theme file into three tables keyed by name: colours parsed from hex text, bands as lists
 * of palette colours, and styles kept as JSON objects whose keys must be view properties. parse
 * checks the sections in a fixed order and returns the first bad entry as an error. Colours are
 * read first because each band step is looked up in the palette built so far. load reads a file
 * and parses it, and main keeps the bundle's theme in a function-local static once a load has
 * succeeded.
 */
#include "platform/ui/SceneTheme.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/ui/Scene.h"

namespace corvane::ui {
namespace {

using foundation::ErrorKind;
using foundation::makeError;

// Gives 0 to 15 for a hex digit in either case, and -1 for any other character so the caller can
// reject it.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> SceneTheme::parseHexColor(std::string_view text) {
  // Only lengths 7 and 9 pass: '#' followed by three or four two-digit channels, with alpha
  // staying 255 when only three are given.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  int channels[4] = {0, 0, 0, 255};
  // Pair i sits at characters 1+2i and 2+2i, so i runs 0..2 for seven characters and 0..3 for
  // nine; for example, "#ff8000" gives 255, 128, 0 with alpha 255.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int high = hexDigit(text[1 + i * 2]);
    const int low = hexDigit(text[2 + i * 2]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = high * 16 + low;
  }
  return Color::rgba8(channels[0], channels[1], channels[2], channels[3]);
}

foundation::Result<SceneTheme> SceneTheme::parse(std::string_view text) {
  auto document = Scene::parseDocument(text);
  if (!document) return makeError(ErrorKind::Parse, "theme: " + document.error().message);
  // A top-level key other than the three sections is an error, so a misspelt section fails instead
  // of being skipped.
  for (const auto& key : document->keys()) {
    if (key != "colors" && key != "bands" && key != "styles") {
      return makeError(ErrorKind::InvalidInput, "theme: unknown section \"" + key + "\"");
    }
  }
  SceneTheme theme;
  const json::Value colors = (*document)["colors"];
  for (const auto& name : colors.keys()) {
    auto color = parseHexColor(colors[name].asText());
    // A value that is not text, or text that is not #rrggbb or #rrggbbaa, fails and names the
    // colour.
    if (!colors[name].isString() || !color) {
      return makeError(ErrorKind::InvalidInput,
                       "theme: colour \"" + name + "\" is not #rrggbb or #rrggbbaa");
    }
    theme.colors_.emplace(name, *color);
  }
  const json::Value bands = (*document)["bands"];
  for (const auto& name : bands.keys()) {
    std::vector<Color> steps;
    for (const auto& step : bands[name].asArray()) {
      // Steps name palette colours, and the whole palette is already filled whatever order the
      // sections have in the file.
      auto color = theme.color(step.asText());
      if (!color) {
        return makeError(ErrorKind::InvalidInput, "theme: band \"" + name +
                                                      "\" names no colour of the palette: \"" +
                                                      step.asText() + "\"");
      }
      steps.push_back(*color);
    }
    // A band with no steps fails, so bands() never returns an empty list.
    if (steps.empty()) {
      return makeError(ErrorKind::InvalidInput, "theme: band \"" + name + "\" has no colours");
    }
    theme.bands_.emplace(name, std::move(steps));
  }
  const json::Value styles = (*document)["styles"];
  for (const auto& name : styles.keys()) {
    const json::Value style = styles[name];
    if (!style.isObject()) {
      return makeError(ErrorKind::InvalidInput, "theme: style \"" + name + "\" is not an object");
    }
    for (const auto& key : style.keys()) {
      // Only the keys are checked here; the values stay JSON and are read when a scene uses the
      // style.
      if (!Scene::isViewProperty(key)) {
        return makeError(ErrorKind::InvalidInput,
                         "theme: style \"" + name + "\": unknown property \"" + key + "\"");
      }
    }
    theme.styles_.emplace(name, style);
  }
  return theme;
}

foundation::Result<SceneTheme> SceneTheme::load(const std::filesystem::path& file) {
  auto text = foundation::DeviceDirectory::readFile(file);
  if (!text) return text.error();
  return parse(*text);
}

foundation::Result<SceneTheme> SceneTheme::main() {
  static std::optional<SceneTheme> loaded;
  if (loaded) return *loaded;
  auto file = foundation::Bundle::main().pathForResource("scenes/Theme", "json");
  if (!file) return makeError(ErrorKind::NotFound, "the bundle has no scenes/Theme.json");
  auto theme = load(*file);
  // Only a successful load is kept, so after a failure each call reads the file again.
  if (theme) loaded = *theme;
  return theme;
}

std::optional<Color> SceneTheme::color(std::string_view name) const {
  auto found = colors_.find(name);
  return found == colors_.end() ? std::nullopt : std::optional<Color>(found->second);
}

const std::vector<Color>* SceneTheme::bands(std::string_view name) const {
  auto found = bands_.find(name);
  return found == bands_.end() ? nullptr : &found->second;
}

const json::Value* SceneTheme::style(std::string_view name) const {
  auto found = styles_.find(name);
  return found == styles_.end() ? nullptr : &found->second;
}

}  // namespace corvane::ui

#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/ui/Color.h"

namespace corvane::ui {

// The look every scene shares, by name: a palette of colours, bands (a background of hard
// colour steps from the top down, as pixel art draws a sky) and styles (named sets of view
// properties, such as a panel's fill, corners and border). Scenes name what they use; no
// scene carries a colour of its own. A value type.
//
// The file (scenes/Theme.json of the bundle; comments allowed):
//
//     {
//       "colors": {"text": "#f2f4ff", "panel": "#ffffff0f"},      // #rrggbb or #rrggbbaa
//       "bands": {"sky": ["night", "dusk"]},                      // colour names, top first
//       "styles": {"panel": {"background": "panel", "cornerRadius": 8}}
//     }
//
// A style holds the properties a view of a scene may carry (see Scene); its colours are
// names of the palette.
class SceneTheme {
 public:
  // InvalidInput or Parse errors name the first bad entry.
  static foundation::Result<SceneTheme> parse(std::string_view text);
  static foundation::Result<SceneTheme> load(const std::filesystem::path& file);
  // The theme of the main bundle, read on first use and kept.
  static foundation::Result<SceneTheme> main();

  std::optional<Color> color(std::string_view name) const;
  // The band colours of `name`, top first; nullptr when there is no such band.
  const std::vector<Color>* bands(std::string_view name) const;
  // The properties of the style `name`: an object; nullptr when there is no such style.
  const json::Value* style(std::string_view name) const;

  // "#rrggbb" or "#rrggbbaa" (8-bit channels); nullopt for anything else.
  static std::optional<Color> parseHexColor(std::string_view text);

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::vector<Color>, std::less<>> bands_;
  std::map<std::string, json::Value, std::less<>> styles_;
};

}  // namespace corvane::ui

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/Font.h"

namespace corvane::render {

// Which installed typefaces draw each font family the app asks for by name.
//
// The map is a text file (resources/fonts/fontmap.txt), one family a line:
//
//     Minecraft = DotGothic16, Unifont ; pixel
//
// The faces are fontconfig family names, tried in order for each character (so a later face
// fills in characters an earlier one lacks). "pixel" marks a bitmap-style face that is drawn
// without anti-aliasing. The family ".SystemFont" names the faces of the system font.
// Blank lines and lines starting with '#' are skipped.
//
// A value type. `install()` makes a map the process-wide one that the renderer reads; do that
// on the main thread before drawing.
class FontMap {
 public:
  struct Entry {
    std::string family;
    std::string faces;  // comma-separated fontconfig families
    bool pixel = false;
  };

  // The pixel faces (Unifont, DotGothic16 and the zero beside them) are drawn on a grid of
  // this many pixels to the em.
  static constexpr double kPixelGrid = 16;
  // A pixel font's size in points as drawn at `scale` pixels per point: moved to the nearest
  // whole multiple of the grid (the smaller one when it lies halfway) when that moves it by at
  // most 15 %, so every glyph pixel is the same whole number of screen pixels; kept otherwise.
  static double snappedPixelSize(double pointSize, double scale);
  // The point size `font` is measured and drawn at: snapped for a pixel family, else its own.
  double drawnPointSize(const ui::Font& font, double scale) const;

  // Parses map text; an InvalidInput error names the first bad line.
  static foundation::Result<FontMap> parse(std::string_view text);
  static foundation::Result<FontMap> load(const std::filesystem::path& file);

  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* find(std::string_view family) const;

  // Registers every family except the system font's with ui::Font, so labels can name them.
  void registerFamilies() const;
  // Faces of the map that fontconfig cannot find on this machine (the first face of a family
  // counts; the fallbacks need not all exist).
  std::vector<std::string> missingFaces() const;

  // Makes the fontconfig configuration `file`, with the faces that lie beside it (*.ttf),
  // the process's own, if every face this map names first is found in it; otherwise an
  // error names the first one missing (NotFound) or says the file does not load
  // (InvalidInput), and the current configuration stays. Run it before anything asks for a
  // font: fonts found under another configuration stay cached.
  foundation::Status useFontConfiguration(const std::filesystem::path& file) const;

  // Makes `map` the one the renderer uses (and registers its families).
  static void install(FontMap map);
  static const FontMap& current();

 private:
  std::vector<Entry> entries_;
};

// The first time it is called in a process: uses <resources>/fonts/fonts.conf of the main
// bundle as fontconfig's configuration when it finds the faces of the bundle's map (see
// FontMap::useFontConfiguration), else adds the faces the bundle carries itself
// (<resources>/fonts/*.ttf) to the system's. That file reads in a fraction of the time the
// system's whole set-up takes. Called by installBundleFonts() and before the text painter first
// asks for a font.
void useBundleFontConfiguration();

// Loads <resources>/fonts/fontmap.txt of the main bundle and installs it. NotFound when the
// bundle has no map.
foundation::Status installBundleFonts();

}  // namespace corvane::render

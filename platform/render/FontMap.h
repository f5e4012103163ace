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
//     Minecraft = Corvane Song 12, Corvane Dot 16, Unifont ; pixel
//
// The faces are fontconfig family names, tried in order for each character (so a later face
// fills in characters an earlier one lacks). "pixel" marks a family of bitmap-style faces that
// is drawn without anti-aliasing. The family ".SystemFont" names the faces of the system font.
// Lines of the form
//
//     grid 12 = Corvane Song 12, Corvane Song 12 Bold
//
// give the grid, in pixels to the em, that pixel faces are designed on (a pixel face that no
// such line names has a grid of kPixelGrid). A grid line ending in "; unscaled" names faces
// drawn at their grid alone, never at a multiple of it. Blank lines and lines starting with
// '#' are skipped.
//
// The strikes of one typeface share its name and differ in the grid at its end ("Corvane Song
// 12", "Corvane Song 13"): typefaceOf() gives that name.
//
// A pixel family is drawn only at whole multiples of the grids of its faces: a size is moved to
// the nearest such multiple (the smaller one when two lie as near; of two faces whose grids
// both give it, the one with the larger grid) and drawn with the faces of that grid first, then
// the family's others for the characters they lack. The size is chosen in points, so a text
// keeps its size and its face at every drawing scale, and at a whole scale every glyph pixel is
// the same whole number of screen pixels.
//
// Which grids a text may take depends on its script. A text without wide characters keeps to
// the family's own typeface (that of its first face) at every size, so a word never changes
// face with its size, and to the unscaled faces at their own grid (a small face for the
// smallest texts); the own typeface's faces of the chosen grid come first.
// A text with wide characters (ideographs, kana, hangul, full-width forms) is drawn on a grid
// of at least kWideGrid where the family has one, in any face of it: the strokes of an
// ideograph do not stay apart in fewer pixels to the em (at 10 a character like 周 fills its
// box), and a smaller grid's faces would draw them all the same.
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
  // How a font is drawn: its faces in the order pango tries them, and its size in points.
  struct Drawn {
    std::string faces;
    double pointSize = 0;
    int grid = 0;  // the grid of the first faces of a pixel family; 0 for any other
  };

  // The grid of a pixel face that no "grid" line names: Unifont's.
  static constexpr int kPixelGrid = 16;
  // The smallest grid a text with wide characters is drawn on, where its family has one.
  static constexpr int kWideGrid = 12;

  // How `text` in `font` is drawn: for a pixel family at a whole multiple of a grid of its
  // faces, for any other family (or one the map lacks) with its own faces at its own size.
  Drawn drawn(const ui::Font& font, std::string_view text = {}) const;
  // The point size `text` in `font` is measured and drawn at (drawn(font, text).pointSize).
  double drawnPointSize(const ui::Font& font, std::string_view text = {}) const;
  // The sizes, below the one it is drawn at, that `text` in `font` may shrink to and stay in
  // the typeface it is drawn in, largest first, down to `smallest` points: each is drawn as it
  // is. Nullopt for a family that is not a pixel family (it comes in any size).
  std::optional<std::vector<double>> shrinkSizes(const ui::Font& font, std::string_view text,
                                                 double smallest) const;
  // Whether `text` (UTF-8) has a character of East Asian width Wide or Fullwidth.
  static bool hasWideCharacters(std::string_view text);
  // The grid of pixel face `face`: what a grid line gives it, else kPixelGrid.
  int gridOf(std::string_view face) const;
  // Whether `face` is drawn at its grid alone.
  bool isUnscaled(std::string_view face) const;
  // The typeface a face is a strike of: its name without the grid number at its end.
  static std::string typefaceOf(std::string_view face);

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
  struct Grid {
    std::string face;
    int pixels = 0;
    bool unscaled = false;
  };
  const Grid* gridLineOf(std::string_view face) const;

  std::vector<Entry> entries_;
  std::vector<Grid> grids_;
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

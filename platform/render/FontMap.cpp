/*
 * Reads the font map text into family entries and grid lines, and answers from them how a text in
 * a font is drawn: which faces, in what order, at what size and on which grid. `drawn` is the
 * core; `shrinkSizes` and `drawnPointSize` are built on it, and the grid lookups it uses take the
 * first grid line that names a face. The fontconfig helpers pick the configuration and add the
 * bundle's own faces. `install` moves a parsed map into a function-local static that `current`
 * returns.
 */
#include "platform/render/FontMap.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::render {
namespace {

// Strips only spaces, tabs and carriage returns; text made only of these gives an empty string.
std::string trim(std::string_view text) {
  auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  auto end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

// Each char goes through unsigned char so that bytes above 127 never reach tolower as negative
// values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Built on first use; `install` replaces its contents by move assignment, so references from
// `current` stay valid.
FontMap& installed() {
  static FontMap map;
  return map;
}

// The family fontconfig picks for `face` in `config` (nullptr: the current one), lower-cased.
std::string matchedFamily(const std::string& face, FcConfig* config) {
  // The deleter destroys both patterns on every return path.
  struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
  };
  std::unique_ptr<FcPattern, PatternDeleter> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str())));
  if (!pattern) return {};
  // The configuration's substitutions and then the defaults are applied to the pattern before
  // matching, in that order.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(config, pattern.get(), &result));
  FcChar8* family = nullptr;
  // Empty on a parse or match failure. The family string belongs to `match`, so a lower-cased copy
  // is returned before `match` is destroyed.
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) return {};
  return lower(reinterpret_cast<const char*>(family));
}

// Adds the faces that lie beside `file` (*.ttf: the ones the bundle carries itself) and the
// strikes made at build time to `config` (nullptr: the current one): those the build made
// beside the program's bin/ (fonts/strikes/ of its build folder), else, for a program installed
// with them, those of the folder "strikes" beside `file`. The strikes are large faces: their
// folder is read through fontconfig's cache, which it writes on the first start.
void addFacesBeside(const std::filesystem::path& file, FcConfig* config) {
  // With the error_code overloads, an unreadable folder yields no entries and nothing throws.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    if (entry.path().extension() != ".ttf") continue;
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
  }
  auto strikes = file.parent_path() / "strikes";
  // For a program at <build>/bin/name this gives <build>/fonts/strikes, which wins over the
  // "strikes" folder beside `file` when it exists.
  if (const auto program = std::filesystem::read_symlink("/proc/self/exe", ec); !ec) {
    if (auto built = program.parent_path().parent_path() / "fonts" / "strikes";
        std::filesystem::is_directory(built, ec)) {
      strikes = std::move(built);
    }
  }
  if (std::filesystem::is_directory(strikes, ec)) {
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(strikes.c_str()));
  }
}

// Splits on commas and trims each piece, dropping empty ones: "A, ,B," gives ["A", "B"] and ""
// gives []. The loop runs while start <= size so that the piece after the last comma is read.
std::vector<std::string> splitFaces(std::string_view faces) {
  std::vector<std::string> list;
  std::size_t start = 0;
  while (start <= faces.size()) {
    const std::size_t comma = std::min(faces.find(',', start), faces.size());
    if (std::string face = trim(faces.substr(start, comma - start)); !face.empty()) {
      list.push_back(std::move(face));
    }
    start = comma + 1;
  }
  return list;
}

// Checks only each entry's first face. A match that returns another family means the asked one is
// absent, compared lower-case on both sides.
std::vector<std::string> missingFacesIn(const std::vector<FontMap::Entry>& entries,
                                        FcConfig* config) {
  std::vector<std::string> missing;
  for (const auto& entry : entries) {
    const std::string first = trim(entry.faces.substr(0, entry.faces.find(',')));
    if (matchedFamily(first, config) != lower(first)) missing.push_back(first);
  }
  return missing;
}

}  // namespace

// Line numbers count every line, including blank and comment lines. The first bad line ends
// parsing with an error, and text with no entries gives an empty map.
foundation::Result<FontMap> FontMap::parse(std::string_view text) {
  FontMap map;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    const auto equals = content.find('=');
    if (equals == std::string::npos) {
      return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                   "font map line " + std::to_string(number) + " has no '='");
    }
    const std::string name = trim(std::string_view(content).substr(0, equals));
    // Only "grid " with a space marks a grid line; "grid12 = X" is read as a family named
    // "grid12".
    if (name.rfind("grid ", 0) == 0) {
      const std::string digits = trim(std::string_view(name).substr(5));
      int grid = 0;
      // The result of this parse is checked only after the style, so an unknown style is reported
      // before a bad grid.
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), grid);
      std::string_view rest = std::string_view(content).substr(equals + 1);
      bool unscaled = false;
      if (const auto semicolon = rest.find(';'); semicolon != std::string_view::npos) {
        const std::string flags = trim(rest.substr(semicolon + 1));
        // Unlike family lines, a grid line with ";" and nothing after it is rejected, since "" is
        // not "unscaled".
        if (flags != "unscaled") {
          return foundation::makeError(
              foundation::ErrorKind::InvalidInput,
              "font map line " + std::to_string(number) + ": unknown style \"" + flags + "\"");
        }
        unscaled = true;
        rest = rest.substr(0, semicolon);
      }
      const auto faces = splitFaces(rest);
      // Rejects trailing text ("12px"), a grid of zero or less, and a line with no faces.
      if (error != std::errc() || end != digits.data() + digits.size() || grid <= 0 ||
          faces.empty()) {
        return foundation::makeError(
            foundation::ErrorKind::InvalidInput,
            "font map line " + std::to_string(number) + " needs a grid in pixels and its faces");
      }
      // Each face gets its own Grid. Because lookups take the first match, an earlier line wins
      // for a face named twice.
      for (const std::string& face : faces) map.grids_.push_back({face, grid, unscaled});
      continue;
    }
    Entry entry;
    entry.family = name;
    std::string rest = content.substr(equals + 1);
    // An empty style after ";" is allowed here and leaves the family non-pixel.
    if (const auto semicolon = rest.find(';'); semicolon != std::string::npos) {
      const std::string flags = trim(std::string_view(rest).substr(semicolon + 1));
      if (flags == "pixel") {
        entry.pixel = true;
      } else if (!flags.empty()) {
        return foundation::makeError(
            foundation::ErrorKind::InvalidInput,
            "font map line " + std::to_string(number) + ": unknown style \"" + flags + "\"");
      }
      rest.resize(semicolon);
    }
    entry.faces = trim(rest);
    // The family is empty for a line that starts with '='.
    if (entry.family.empty() || entry.faces.empty()) {
      return foundation::makeError(
          foundation::ErrorKind::InvalidInput,
          "font map line " + std::to_string(number) + " needs a family and at least one face");
    }
    // A repeated family is kept, but `find` returns only the first one.
    map.entries_.push_back(std::move(entry));
  }
  return map;
}

// Any read failure is reported as NotFound, naming just the file's name.
foundation::Result<FontMap> FontMap::load(const std::filesystem::path& file) {
  const auto text = foundation::DeviceDirectory::readFile(file);
  if (!text) {
    return foundation::makeError(foundation::ErrorKind::NotFound,
                                 "cannot read font map " + file.filename().string());
  }
  return parse(*text);
}

// An exact, case-sensitive comparison of family names.
const FontMap::Entry* FontMap::find(std::string_view family) const {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.family == family; });
  return it == entries_.end() ? nullptr : &*it;
}

const FontMap::Grid* FontMap::gridLineOf(std::string_view face) const {
  auto it = std::find_if(grids_.begin(), grids_.end(),
                         [&](const Grid& grid) { return grid.face == face; });
  return it == grids_.end() ? nullptr : &*it;
}

// Any face without a grid line gets kPixelGrid, whether or not its family is a pixel family.
int FontMap::gridOf(std::string_view face) const {
  const Grid* line = gridLineOf(face);
  return line ? line->pixels : kPixelGrid;
}

bool FontMap::isUnscaled(std::string_view face) const {
  const Grid* line = gridLineOf(face);
  return line && line->unscaled;
}

// "Corvane Song 12" gives "Corvane Song". "Unifont" (no digits), "12" (only digits) and "Song12"
// (no space before the digits) come back trimmed but otherwise unchanged.
std::string FontMap::typefaceOf(std::string_view face) {
  const std::string name = trim(face);
  std::size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  if (end == name.size() || end == 0 || name[end - 1] != ' ') return name;
  return trim(std::string_view(name).substr(0, end));
}

bool FontMap::hasWideCharacters(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    // -1 marks an invalid sequence and -2 one cut short by `end`; either way one byte is skipped
    // and scanning goes on.
    const gunichar c = g_utf8_get_char_validated(at, static_cast<gssize>(end - at));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      ++at;  // a byte that starts no whole character
      continue;
    }
    if (g_unichar_iswide(c)) return true;
    at = g_utf8_next_char(at);
  }
  return false;
}

FontMap::Drawn FontMap::drawn(const ui::Font& font, std::string_view text) const {
  const Entry* entry = find(font.familyName());
  // A family missing from the map is drawn under its own name at the asked size, with grid 0.
  if (!entry) return {font.familyName(), font.pointSize(), 0};
  if (!entry->pixel || font.pointSize() <= 0) return {entry->faces, font.pointSize(), 0};
  const auto faces = splitFaces(entry->faces);
  // Wide characters keep off the small grids, where the family has a larger one; any face of
  // those grids may draw them. Other text keeps to the family's own typeface (that of its first
  // face) and to the faces drawn at their own grid alone.
  const bool wide = hasWideCharacters(text) &&
                    std::any_of(faces.begin(), faces.end(),
                                [&](const std::string& face) { return gridOf(face) >= kWideGrid; });
  // Without wide text the first face is always considered, and wide needs a face of at least
  // kWideGrid, so the loop below always sets a grid.
  const std::string own = typefaceOf(faces.front());
  // The nearest whole multiple of a grid; the smaller of two as near; the larger grid of two
  // that give the same size.
  const double asked = font.pointSize();
  double size = 0;
  int grid = 0;
  // Keeps the nearest candidate; within 1e-9 it prefers the smaller size, and for equal sizes the
  // larger grid. For example, asked 18 with grid 12 gives 12 and 24, both 6 away, so 12 is kept; a
  // later grid-16 face offers 16, 2 away, and wins.
  auto consider = [&](double candidate, int g) {
    const double distance = std::abs(candidate - asked);
    const double best = std::abs(size - asked);
    if (grid == 0 || distance < best - 1e-9 ||
        (distance < best + 1e-9 && (candidate < size || (candidate == size && g > grid)))) {
      size = candidate;
      grid = g;
    }
  };
  for (const std::string& face : faces) {
    const int g = gridOf(face);
    if (wide) {
      if (g < kWideGrid) continue;
    } else if (isUnscaled(face)) {
      consider(g, g);
      continue;
    } else if (typefaceOf(face) != own) {
      continue;
    }
    // The multiple at or below the asked size, never less than one grid, and the next one up:
    // asked 5 on grid 12 gives 12 and 24.
    const double lower = std::max(1.0, std::floor(asked / g)) * g;
    for (const double candidate : {lower, lower + g}) consider(candidate, g);
  }
  // The faces of that grid first, in the family's order (the own typeface's first for text
  // that keeps to it), then the others for what they lack.
  std::string ordered;
  auto add = [&](const std::string& face) {
    if (!ordered.empty()) ordered += ", ";
    ordered += face;
  };
  // Of the chosen grid, pass 0 adds the own typeface's faces and the unscaled ones (every face for
  // wide text), and pass 1 adds the rest of that grid. The loop after it appends faces of other
  // grids, each group in the family's order.
  for (const int pass : {0, 1}) {
    for (const std::string& face : faces) {
      const bool ofGrid = gridOf(face) == grid;
      const bool first = wide || typefaceOf(face) == own || isUnscaled(face);
      if (pass == 0 && ofGrid && first) add(face);
      if (pass == 1 && ofGrid && !first) add(face);
    }
  }
  for (const std::string& face : faces) {
    if (gridOf(face) != grid) add(face);
  }
  return {ordered, size, grid};
}

std::optional<std::vector<double>> FontMap::shrinkSizes(const ui::Font& font, std::string_view text,
                                                        double smallest) const {
  const Drawn own = drawn(font, text);
  if (own.grid == 0) return std::nullopt;
  const std::string typeface = typefaceOf(own.faces.substr(0, own.faces.find(',')));
  std::vector<double> sizes;
  // Walks down one whole point at a time from just below the drawn size. The 1e-9 lets a
  // `smallest` of exactly 12 still reach 12, and sizes never go below 1.
  for (double size = std::ceil(own.pointSize) - 1; size >= std::max(1.0, smallest - 1e-9); --size) {
    const Drawn smaller = drawn(font.withSize(size), text);
    // A size is kept only when `drawn` leaves it unchanged and its first face keeps the typeface:
    // with only grid 12 and a drawn size of 24, just 12 survives.
    if (smaller.pointSize == size &&
        typefaceOf(smaller.faces.substr(0, smaller.faces.find(','))) == typeface) {
      sizes.push_back(size);
    }
  }
  return sizes;
}

double FontMap::drawnPointSize(const ui::Font& font, std::string_view text) const {
  return drawn(font, text).pointSize;
}

void FontMap::registerFamilies() const {
  for (const auto& entry : entries_) {
    // The system font's family is skipped for registration but stays in the map.
    if (entry.family != ui::Font::kSystemFamily) ui::Font::registerFamily(entry.family);
  }
}

std::vector<std::string> FontMap::missingFaces() const {
  return missingFacesIn(entries_, nullptr);
}

foundation::Status FontMap::useFontConfiguration(const std::filesystem::path& file) const {
  struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
  };
  // On every error return the new configuration is destroyed and the current one stays in use.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
  if (!config ||
      !FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config.get())) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                 "font configuration " + file.string() + " does not load");
  }
  // The faces are added before the check so that the bundle's own faces count as found.
  addFacesBeside(file, config.get());
  if (const auto missing = missingFacesIn(entries_, config.get()); !missing.empty()) {
    return foundation::makeError(
        foundation::ErrorKind::NotFound,
        "font configuration " + file.string() + " does not find " + missing.front());
  }
  // SetCurrent takes its own reference.
  if (!FcConfigSetCurrent(config.get())) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                 "font configuration " + file.string() + " cannot be used");
  }
  return foundation::ok();
}

void FontMap::install(FontMap map) {
  // Families are registered before the map replaces the installed one.
  map.registerFamilies();
  installed() = std::move(map);
}

const FontMap& FontMap::current() {
  return installed();
}

void useBundleFontConfiguration() {
  static std::once_flag once;
  // Runs once per process, even when the first run returns early; later calls do nothing.
  std::call_once(once, [] {
    const auto& bundle = foundation::Bundle::main();
    const auto conf = bundle.pathForResource("fonts/fonts", "conf");
    const auto file = bundle.pathForResource("fonts/fontmap", "txt");
    // Without a map file nothing is changed, not even the bundle's *.ttf faces added.
    if (!file) return;
    // Someone who names a configuration of their own gets it. A configuration that does not
    // find the map's faces is not used: the system's is read as before, and it finds them
    // where they are.
    if (conf && std::getenv("FONTCONFIG_FILE") == nullptr) {
      auto map = FontMap::load(*file);
      // If the map fails to load or the configuration is refused, control falls through to adding
      // the faces to the system's configuration.
      if (map && map->useFontConfiguration(*conf)) return;
    }
    // The system's set-up is in use: the bundle's own faces join it (the bundle's
    // configuration brings them itself).
    addFacesBeside(*file, nullptr);
  });
}

foundation::Status installBundleFonts() {
  // Called first so that the configuration is settled before anything asks for a font; the map
  // file is then read again for installing.
  useBundleFontConfiguration();
  auto file = foundation::Bundle::main().pathForResource("fonts/fontmap", "txt");
  if (!file) {
    return foundation::makeError(foundation::ErrorKind::NotFound, "the bundle has no font map");
  }
  auto map = FontMap::load(*file);
  if (!map) return map.error();
  FontMap::install(std::move(map).value());
  return foundation::ok();
}

}  // namespace corvane::render

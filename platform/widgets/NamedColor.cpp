/*
 * Reads the bundle's colors.txt into a process-wide cache keyed by bundle directory and looks
 * colour names up in it. find loads a directory's table under the mutex on first use. named builds
 * on find and reports each missing name once. parse only turns text into pairs and does not touch
 * the cache.
 */
#include "platform/widgets/NamedColor.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::widgets {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// For example, "#ff000080" gives 255, 0, 0, 128, while six digits leave alpha at 255. Any
// character that is not a hex digit fails the whole colour.
std::optional<ui::Color> parseHex(std::string_view text) {
  if (text.empty() || text.front() != '#') return std::nullopt;
  text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  int channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (std::size_t j = i; j < i + 2; ++j) {
      const char c = text[j];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    channels[i / 2] = value;
  }
  return ui::Color::rgba8(channels[0], channels[1], channels[2], channels[3]);
}

// The mutex guards both maps: one table per bundle directory, and the names already reported as
// missing.
struct Catalogues {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, ui::Color, std::less<>>> byDirectory;
  std::set<std::string, std::less<>> reported;
};

Catalogues& catalogues() {
  static Catalogues c;
  return c;
}

}  // namespace

foundation::Result<std::vector<std::pair<std::string, ui::Color>>> NamedColor::parse(
    std::string_view text) {
  std::vector<std::pair<std::string, ui::Color>> colours;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Lines are counted from 1, blank and comment lines included, so the error names the file's
    // own line. A trailing newline adds no extra line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    std::optional<ui::Color> colour;
    if (equals != std::string_view::npos) colour = parseHex(trim(line.substr(equals + 1)));
    const std::string_view name =
        equals == std::string_view::npos ? line : trim(line.substr(0, equals));
    // A line with no '=' has no colour and fails too. The first bad line fails the whole parse, so
    // no colour from that catalogue is used.
    if (!colour || name.empty()) {
      return foundation::makeError(
          foundation::ErrorKind::InvalidInput,
          "colour catalogue line " + std::to_string(number) + " is not 'name = #rrggbb'");
    }
    colours.emplace_back(std::string(name), *colour);
  }
  return colours;
}

std::optional<ui::Color> NamedColor::find(std::string_view name) {
  const auto& bundle = foundation::Bundle::main();
  // Each bundle carries its own catalogue.
  const std::string directory = bundle.bundleDirectory().string();
  auto& c = catalogues();
  std::lock_guard lock(c.mutex);
  auto it = c.byDirectory.find(directory);
  if (it == c.byDirectory.end()) {
    std::map<std::string, ui::Color, std::less<>> table;
    if (auto file = bundle.pathForResource("colors", "txt")) {
      if (auto text = foundation::DeviceDirectory::readFile(*file)) {
        if (auto parsed = parse(*text)) {
          // Assigning here means the last line that gives a name wins.
          for (auto& [key, colour] : *parsed) table[key] = colour;
        } else {
          foundation::Console::print(parsed.error().message);
        }
      }
    }
    // The table is stored even when it is empty, so a missing file or a bad catalogue is read and
    // printed only once per directory.
    it = c.byDirectory.emplace(directory, std::move(table)).first;
  }
  auto found = it->second.find(name);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}

ui::Color NamedColor::named(std::string_view name) {
  if (auto colour = find(name)) return *colour;
  auto& c = catalogues();
  std::lock_guard lock(c.mutex);
  // find has already released the lock, so this second lock does not nest. emplace's second is
  // true only the first time a name is missed.
  if (c.reported.emplace(name).second) {
    foundation::Console::print("No color named '" + std::string(name) + "' in the bundle");
  }
  return ui::Color::clear();
}

}  // namespace corvane::widgets

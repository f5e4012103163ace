/*
 * Turns command-line arguments into stored values and writes the help text. Each OptionValue
 * factory wraps a text parser in custom(), whose read() stores a value only when the parse
 * succeeds. flag, option and repeatable record Declared entries in order, and alias adds spellings
 * that find() maps back to a declared name. parse() walks the arguments once: it resolves each
 * spelling, applies the once-only rule and feeds values to read(). usage() lays out the same
 * entries as a wrapped usage line and an aligned table. parseCommandLine() chains the two with the
 * program's check and picks the exit code.
 */
#include "platform/foundation/OptionParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/base/NumberFormat.h"
#include "platform/foundation/Console.h"

namespace corvane::foundation {

namespace {

// parse() tests these before any lookup, so a declared option with either spelling is never
// reached.
constexpr std::string_view kHelp = "--help";
constexpr std::string_view kHelpShort = "-h";
constexpr std::size_t kUsageWidth = 90;

Error refused(std::string message) {
  return makeError(ErrorKind::InvalidInput, std::move(message));
}

// The separator goes only between words: {"low","high"} with ", " gives "low, high", and no words
// give "".
std::string joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

}  // namespace

// ---- OptionValue -----------------------------------------------------------------------------

OptionValue OptionValue::seconds(Store<double> store, std::string placeholder) {
  return custom<double>(std::move(store), std::move(placeholder), "a number of seconds",
                        [](std::string_view text) -> std::optional<double> {
                          double value = 0;
                          // from_chars must consume the whole text, so "2s" and " 2" fail, and it
                          // takes no leading '+'. "1e3" reads as 1000, and infinities, NaN and
                          // negatives are refused after parsing.
                          auto [end, error] =
                              std::from_chars(text.data(), text.data() + text.size(), value);
                          if (error != std::errc() || end != text.data() + text.size() ||
                              !std::isfinite(value) || value < 0) {
                            return std::nullopt;
                          }
                          return value;
                        });
}

OptionValue OptionValue::integer(Store<int> store, int min, int max, std::string placeholder) {
  return custom<int>(std::move(store), std::move(placeholder),
                     "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
                     [min, max](std::string_view text) -> std::optional<int> {
                       int value = 0;
                       // An int outside int's range makes from_chars report an error instead of
                       // wrapping. Within range, min and max are inclusive: with 1 and 8, "8" is
                       // taken and "9" refused.
                       auto [end, error] =
                           std::from_chars(text.data(), text.data() + text.size(), value);
                       if (error != std::errc() || end != text.data() + text.size() ||
                           value < min || value > max) {
                         return std::nullopt;
                       }
                       return value;
                     });
}

OptionValue OptionValue::text(Store<std::string> store, std::string placeholder) {
  return custom<std::string>(std::move(store), std::move(placeholder), "some text",
                             [](std::string_view text) { return std::string(text); });
}

OptionValue OptionValue::path(Store<std::filesystem::path> store, std::string placeholder) {
  return custom<std::filesystem::path>(
      std::move(store), std::move(placeholder), "a path",
      [](std::string_view text) { return std::filesystem::path(text); });
}

OptionValue OptionValue::coordinate(Store<LatLon> store, std::string placeholder) {
  return custom<LatLon>(
      std::move(store), std::move(placeholder),
      "LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180)",
      [](std::string_view text) -> std::optional<LatLon> {
        // Splits at the first comma, and both halves must come back from parseFixedDecimal.
        // "10.5,-20" gives latitude 10.5 and longitude -20; "10.5" alone or "95,0" is refused.
        const auto comma = text.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        auto latitude = parseFixedDecimal(text.substr(0, comma));
        auto longitude = parseFixedDecimal(text.substr(comma + 1));
        if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) {
          return std::nullopt;
        }
        return LatLon{*latitude, *longitude};
      });
}

OptionValue OptionValue::oneOf(Store<std::string> store, std::vector<std::string> choices,
                               std::string placeholder) {
  std::string expected = "one of " + joined(choices, ", ");
  return custom<std::string>(
      std::move(store), std::move(placeholder), std::move(expected),
      [choices](std::string_view text) -> std::optional<std::string> {
        if (std::find(choices.begin(), choices.end(), text) == choices.end()) {
          return std::nullopt;
        }
        return std::string(text);
      });
}

// ---- OptionParser ----------------------------------------------------------------------------

OptionParser::OptionParser(std::string program) : program_(std::move(program)) {}

OptionParser::Declared& OptionParser::add(Declared declared) {
  return declared_.emplace_back(std::move(declared));
}

OptionParser& OptionParser::flag(std::string name, bool& target, std::string help) {
  // A flag has no OptionValue; parse() tells flags apart by that and writes true through the
  // stored pointer.
  add({std::move(name), std::nullopt, &target, false, std::move(help)});
  return *this;
}

OptionParser& OptionParser::option(std::string name, OptionValue value, std::string help) {
  add({std::move(name), std::move(value), nullptr, false, std::move(help)});
  return *this;
}

OptionParser& OptionParser::repeatable(std::string name, OptionValue value, std::string help) {
  add({std::move(name), std::move(value), nullptr, true, std::move(help)});
  return *this;
}

OptionParser& OptionParser::alias(std::string spelling, std::string name) {
  aliases_.emplace_back(std::move(spelling), std::move(name));
  return *this;
}

OptionParser::Declared* OptionParser::find(std::string_view spelling) {
  // Aliases are tried in the order added, each against the spelling as rewritten so far. A linear
  // search of the declarations follows, giving nullptr when nothing matches.
  for (const auto& [alias, name] : aliases_) {
    if (alias == spelling) spelling = name;
  }
  for (auto& declared : declared_) {
    if (declared.name == spelling) return &declared;
  }
  return nullptr;
}

Status OptionParser::parse(const std::vector<std::string>& arguments) {
  helpRequested_ = false;
  // Keyed by declared name, not spelling, so an option and its alias count as one option for the
  // once-only rule.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view spelling = arguments[i];
    std::optional<std::string_view> attached;
    // Only long spellings split at '=': "--scale=2" becomes "--scale" with "2" attached, while
    // "-s=2" is looked up whole.
    if (spelling.starts_with("--")) {
      if (auto equals = spelling.find('='); equals != std::string_view::npos) {
        attached = spelling.substr(equals + 1);
        spelling = spelling.substr(0, equals);
      }
    }
    if (spelling == kHelp || spelling == kHelpShort) {
      if (attached) return refused(std::string(kHelp) + " takes no value");
      // Help does not stop the loop, so later arguments are still checked and a bad one still
      // fails the parse.
      helpRequested_ = true;
      continue;
    }
    Declared* declared = find(spelling);
    if (!declared) return refused("unknown option \"" + std::string(spelling) + "\"");
    const std::string& name = declared->name;
    if (!declared->repeatable && !seen.insert(name).second) {
      return refused(name + " is given twice");
    }
    if (!declared->value) {
      if (attached) return refused(name + " takes no value");
      *declared->flag = true;
      continue;
    }
    // The next argument is taken whatever it looks like, and the index skips past it.
    if (!attached && i + 1 < arguments.size()) attached = arguments[++i];
    if (!attached || attached->empty()) return refused(name + " needs a value");
    // Values stored by earlier arguments stay stored when a later argument fails.
    if (!declared->value->read(*attached)) {
      return refused(name + " needs " + declared->value->expected + ", not \"" +
                     std::string(*attached) + "\"");
    }
  }
  return ok();
}

std::string OptionParser::usage() const {
  struct Entry {
    std::string synopsis;  // "--scale N"
    std::string_view help;
    bool repeatable;
  };
  std::vector<Entry> entries;
  for (const auto& declared : declared_) {
    std::string synopsis = declared.name;
    if (declared.value) synopsis += " " + declared.value->placeholder;
    entries.push_back({std::move(synopsis), declared.help, declared.repeatable});
  }
  entries.push_back({std::string(kHelp), "show this text", false});

  // The usage line, wrapped under the program's name.
  const std::string lead = "usage: " + program_ + " ";
  std::string text = lead;
  std::size_t column = lead.size();
  // first keeps at least one piece on each line, so a piece wider than the limit still gets a line
  // and no empty line is started.
  bool first = true;
  for (const auto& entry : entries) {
    const std::string piece = "[" + entry.synopsis + "]" + (entry.repeatable ? "..." : "");
    // With lead "usage: app " (11 columns) and column 85, a 5-character piece needs 85 + 1 + 5 =
    // 91 > 90, so it starts a new line indented by 11 spaces.
    if (!first && column + 1 + piece.size() > kUsageWidth) {
      text += "\n" + std::string(lead.size(), ' ');
      column = lead.size();
      first = true;
    }
    if (!first) {
      text += ' ';
      ++column;
    }
    text += piece;
    column += piece.size();
    first = false;
  }
  text += "\n\n";

  // One entry an option; its help lines start in one column.
  std::size_t width = 0;
  for (const auto& entry : entries) width = std::max(width, entry.synopsis.size());
  // With a longest synopsis of 12, "--scale N" (9) is padded with 5 spaces, and every help line
  // starts at column 16, the width of indent.
  const std::string indent(2 + width + 2, ' ');
  for (const auto& entry : entries) {
    text += "  " + entry.synopsis + std::string(width + 2 - entry.synopsis.size(), ' ');
    std::string_view help = entry.help;
    // Each '\n' in a help text starts a new line under the same column; the last line ends the
    // loop at npos.
    for (bool firstLine = true;; firstLine = false) {
      const auto end = help.find('\n');
      if (!firstLine) text += indent;
      text += help.substr(0, end);
      text += '\n';
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  return text;
}

std::optional<int> OptionParser::parseCommandLine(int argc, const char* const* argv,
                                                  const std::function<Status()>& check) {
  std::vector<std::string> arguments;
  // Starts at 1 to skip argv[0], the program's name.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  auto parsed = parse(arguments);
  // check runs only after a successful parse, and its failure replaces the status.
  if (parsed && check) parsed = check();
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(),
                 Console::escaped(parsed.error().message).c_str());
    std::fputs(usage().c_str(), stderr);
    return 2;
  }
  if (helpRequested_) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace corvane::foundation

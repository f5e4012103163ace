#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::foundation {

// How the value of one command-line option is read. `placeholder` names the value in the help
// text ("SECONDS"); `expected` says what a good value looks like in an error message ("a
// number of seconds"); `read` stores the value and answers false when the text is not one (and
// then stores nothing).
//
// The typed readers below take where the value goes: a plain variable or an optional is
// assigned, a vector is appended to and a set inserted into (for repeatable options), and a
// function is called with the value.
struct OptionValue {
  std::string placeholder;
  std::string expected;
  std::function<bool(std::string_view text)> read;

  template <class T>
  using Store = std::function<void(T)>;
  struct LatLon {
    double latitude = 0;
    double longitude = 0;
  };

  // A finite number of seconds, 0 or more ("2", "0.5", "1e3").
  static OptionValue seconds(Store<double> store, std::string placeholder = "SECONDS");
  // A whole number from `min` to `max`, written in decimal digits.
  static OptionValue integer(Store<int> store, int min, int max, std::string placeholder = "N");
  // Any text but the empty one.
  static OptionValue text(Store<std::string> store, std::string placeholder = "TEXT");
  // A path (not empty).
  static OptionValue path(Store<std::filesystem::path> store, std::string placeholder = "DIR");
  // "LAT,LON" in plain decimals (no exponent, no "+"), latitude within 90 degrees of the
  // equator and longitude within 180 of the prime meridian.
  static OptionValue coordinate(Store<LatLon> store, std::string placeholder = "LAT,LON");
  // One of the given words.
  static OptionValue oneOf(Store<std::string> store, std::vector<std::string> choices,
                           std::string placeholder);
  // Any other kind of value: `parse` gives the value, or nothing when the text is not one.
  template <class T>
  static OptionValue custom(Store<T> store, std::string placeholder, std::string expected,
                            std::function<std::optional<T>(std::string_view)> parse) {
    return {std::move(placeholder), std::move(expected),
            [store = std::move(store), parse = std::move(parse)](std::string_view text) {
              auto value = parse(text);
              if (!value) return false;
              store(std::move(*value));
              return true;
            }};
  }

  // The same readers storing into a variable, an optional, a vector or a set.
  template <class Target>
  requires(!std::is_invocable_v<Target&, double>) static OptionValue
      seconds(Target& target, std::string placeholder = "SECONDS") {
    return seconds(into<double>(target), std::move(placeholder));
  }
  template <class Target>
  requires(!std::is_invocable_v<Target&, int>) static OptionValue
      integer(Target& target, int min, int max, std::string placeholder = "N") {
    return integer(into<int>(target), min, max, std::move(placeholder));
  }
  template <class Target>
  requires(!std::is_invocable_v<Target&, std::string>) static OptionValue
      text(Target& target, std::string placeholder = "TEXT") {
    return text(into<std::string>(target), std::move(placeholder));
  }
  template <class Target>
  requires(!std::is_invocable_v<Target&, std::filesystem::path>) static OptionValue
      path(Target& target, std::string placeholder = "DIR") {
    return path(into<std::filesystem::path>(target), std::move(placeholder));
  }
  template <class Target>
  requires(!std::is_invocable_v<Target&, std::string>) static OptionValue
      oneOf(Target& target, std::vector<std::string> choices, std::string placeholder) {
    return oneOf(into<std::string>(target), std::move(choices), std::move(placeholder));
  }

  // A store that puts a T into `target` (see above).
  template <class T, class Target>
  static Store<T> into(Target& target) {
    return [&target](T value) {
      if constexpr (requires { target.push_back(std::move(value)); } &&
                    !std::is_convertible_v<Target&, std::string&>) {
        target.push_back(std::move(value));
      } else if constexpr (requires { target.insert(std::move(value)); }) {
        target.insert(std::move(value));
      } else {
        target = std::move(value);
      }
    };
  }
};

// The command line of a program: declared once, parsed, and written out as the help text.
//
//   OptionParser parser("corvane");
//   parser.flag("--headless", options.headless, "run without a window")
//       .option("--exit-after", OptionValue::seconds(options.exitAfterSeconds), "stop after ...");
//   if (auto exitCode = parser.parseCommandLine(argc, argv)) return *exitCode;
//
// An option's value is the next argument ("--scale 2", also when it starts with '-') or follows
// an '=' ("--scale=2"). Every option but a repeatable one may be given once. "--help" (and
// "-h") is declared by the parser itself. The declarations hold references to their targets,
// which must outlive parse(). Single-threaded.
class OptionParser {
 public:
  // How a program's help text names the device directory it takes without --device-dir (see
  // DeviceDirectory::root()).
  static constexpr const char* kDefaultDeviceDirectoryHelp =
      "(default: $CORVANE_DEVICE_DIR, else $XDG_DATA_HOME/corvane,\n"
      "else ~/.local/share/corvane)";

  explicit OptionParser(std::string program);

  // `--name` sets `target` to true.
  OptionParser& flag(std::string name, bool& target, std::string help);
  // An option with a value, given at most once. A help text may hold several lines.
  OptionParser& option(std::string name, OptionValue value, std::string help);
  // An option with a value that may be given any number of times; values are read in order.
  OptionParser& repeatable(std::string name, OptionValue value, std::string help);
  // Another spelling of a declared option (shown in the help text only as the option's).
  OptionParser& alias(std::string spelling, std::string name);

  // Reads the arguments that follow the program name. Failures are InvalidInput and name the
  // option: "unknown option \"--verbose\"", "--port needs a value", "--scale needs a whole
  // number from 1 to 8, not \"9\"", "--port is given twice", "--headless takes no value".
  Status parse(const std::vector<std::string>& arguments);
  // Whether the arguments asked for the help text.
  bool helpRequested() const { return helpRequested_; }
  // The help text: a usage line, then each option with its help, in the declared order.
  std::string usage() const;

  // main()'s way in: parses argv[1..argc), then asks `check` (the program's rules between
  // options, when given) about what was read. Wrong arguments, or a check that fails: prints
  // "<program>: <reason>" and the help text on stderr and answers 2, also when the help was asked
  // for, so that a command line with --help is checked without running anything. Asked for
  // help: prints the help text on stdout and answers 0. Otherwise answers nothing and the
  // program goes on.
  std::optional<int> parseCommandLine(int argc, const char* const* argv,
                                      const std::function<Status()>& check = {});

  const std::string& program() const { return program_; }

 private:
  struct Declared {
    std::string name;
    std::optional<OptionValue> value;  // none: a flag
    bool* flag = nullptr;
    bool repeatable = false;
    std::string help;
  };
  Declared& add(Declared declared);
  Declared* find(std::string_view spelling);

  std::string program_;
  std::vector<Declared> declared_;
  std::vector<std::pair<std::string, std::string>> aliases_;  // spelling, name
  bool helpRequested_ = false;
};

}  // namespace corvane::foundation

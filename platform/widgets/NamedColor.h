#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/Color.h"

namespace corvane::widgets {

// The colours of the bundle's asset catalogue, looked up by name. The catalogue is the text
// resource colors.txt, one colour a line:
//
//     color_blue = #3a4690
//
// ("#rrggbb" or "#rrggbbaa"; blank lines and lines starting with '#' are skipped). Read once
// per resource directory; any thread.
class NamedColor {
 public:
  // The colour of `name`, or clear (with one console line per name) when the catalogue has
  // none, as an unknown asset colour draws nothing.
  static ui::Color named(std::string_view name);
  // nullopt when the catalogue has no such colour.
  static std::optional<ui::Color> find(std::string_view name);

  // Parses catalogue text into (name, colour) pairs; InvalidInput names the first bad line.
  static foundation::Result<std::vector<std::pair<std::string, ui::Color>>> parse(
      std::string_view text);
};

}  // namespace corvane::widgets

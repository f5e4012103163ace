#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Image.h"

namespace corvane::widgets {

// The system symbols: small pixel-art pictures of our own, named like the phone's symbols
// ("cloud.rain", "sun.max", "umbrella.percent.fill", ...). Each is a bundle image under
// images/symbols/ (made from a palette grid like every picture of the app); "blank" is one
// that is all transparent. A name without a picture is no symbol: it draws nothing and takes
// no space. Any thread.
class SymbolCatalog {
 public:
  static constexpr std::string_view kImageFolder = "symbols/";

  // The picture of `name`; nullptr for an unknown name.
  static std::shared_ptr<const ui::Image> image(std::string_view name);
  static bool contains(std::string_view name) { return image(name) != nullptr; }
  // Every symbol of the bundle, sorted by name.
  static std::vector<std::string> names();
  // The side in points a symbol takes next to text of `fontSize` points.
  static double side(double fontSize);
};

}  // namespace corvane::widgets

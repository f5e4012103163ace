/*
 * Finds symbol pictures by name in the bundle's symbols folder, lists them, and sizes them on a
 * grid. `image` accepts only bare file names. `names` scans the folder for .png files. `side`
 * rounds a font size down to a whole multiple of kSymbolGrid.
 */
#include "platform/widgets/SymbolCatalog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "platform/widgets/LayoutMetrics.h"

namespace corvane::widgets {

std::shared_ptr<const ui::Image> SymbolCatalog::image(std::string_view name) {
  // A symbol name never reaches another folder of the bundle.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos || name.starts_with('.')) {
    return nullptr;
  }
  // "sun.max" is looked up as "symbols/sun.max".
  return ui::Image::named(std::string(kImageFolder) + std::string(name));
}

std::vector<std::string> SymbolCatalog::names() {
  std::vector<std::string> names;
  const auto folder =
      foundation::Bundle::main().resourceDirectory() / "images" / std::string(kImageFolder);
  std::error_code ec;
  // With the error_code form, a missing folder gives an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".png") names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified, so sorting makes the list stable.
  std::sort(names.begin(), names.end());
  return names;
}

double SymbolCatalog::side(double fontSize) {
  // A size of 2.7 grid cells gives 2 cells. Sizes under one cell, or non-finite ones, give one
  // cell.
  const double multiple = std::isfinite(fontSize) ? std::floor(fontSize / kSymbolGrid) : 1.0;
  return kSymbolGrid * std::max(1.0, multiple);
}

}  // namespace corvane::widgets

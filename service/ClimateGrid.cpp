/*
 * Loads the packed climate grid from text and looks up a cell by coordinates. fromText checks a
 * header that must tile the whole globe, then reads one text line per row, four base64 characters
 * per cell, into a 24-bit value; fromFile and shared() feed it, and at() maps a latitude and
 * longitude to a cell and unpacks its fields.
 */
#include "service/ClimateGrid.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

constexpr int kCharactersPerCell = 4;

// Standard base64 alphabet; any other character, including '=' padding, gives -1 and fails the
// parse.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Result<ClimateGrid> ClimateGrid::fromText(std::string_view text) {
  auto failure = [](const std::string& why) {
    return makeError(ErrorKind::Parse, "climate grid: " + why);
  };
  ClimateGrid grid;
  std::istringstream in{std::string(text)};
  std::string line;
  // Skips leading blank and '#' lines; the first other line must be the header.
  while (std::getline(in, line) && (line.empty() || line[0] == '#')) {
  }
  std::istringstream header(line);
  std::string word;
  // Example: "cells 360 720 0.5" passes, since 360 × 0.5 = 180 and 720 × 0.5 = 360; a grid
  // covering less than the globe fails.
  if (!(header >> word >> grid.rows_ >> grid.columns_ >> grid.cellDegrees_) || word != "cells" ||
      grid.rows_ <= 0 || grid.columns_ <= 0 || grid.cellDegrees_ <= 0 ||
      std::abs(grid.rows_ * grid.cellDegrees_ - 180) > 1e-9 ||
      std::abs(grid.columns_ * grid.cellDegrees_ - 360) > 1e-9) {
    return failure("the header line is not \"cells ROWS COLUMNS DEGREES\" for the whole globe");
  }
  grid.cells_.reserve(static_cast<std::size_t>(grid.rows_) * grid.columns_);
  for (int row = 0; row < grid.rows_; ++row) {
    if (!std::getline(in, line) ||
        line.size() != static_cast<std::size_t>(grid.columns_) * kCharactersPerCell) {
      return failure("row " + std::to_string(row + 1) + " is missing or of the wrong length");
    }
    for (std::size_t i = 0; i < line.size(); i += kCharactersPerCell) {
      std::uint32_t bits = 0;
      for (int k = 0; k < kCharactersPerCell; ++k) {
        const int value = sextet(line[i + k]);
        if (value < 0) return failure("row " + std::to_string(row + 1) + " has a stray character");
        // The first character supplies the highest six bits: "AAAB" is 1, "BAAA" is 262144.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
      }
      grid.cells_.push_back(bits);
    }
  }
  return grid;
}

Result<ClimateGrid> ClimateGrid::fromFile(const std::filesystem::path& file) {
  auto text = foundation::DeviceDirectory::readFile(file);
  if (!text) return text.error();
  return fromText(*text);
}

const ClimateGrid& ClimateGrid::shared() {
  // Built once by the function-local static, whose initialisation the language makes thread-safe;
  // a failed load is printed and leaves an empty grid for the rest of the run.
  static const ClimateGrid instance = [] {
    const auto path = foundation::Bundle::main().pathForResource("climate/cells", "txt");
    if (!path) {
      foundation::Console::print("climate data climate/cells.txt is missing from the resources");
      return ClimateGrid();
    }
    auto loaded = fromFile(*path);
    if (!loaded) {
      foundation::Console::print(loaded.error().message);
      return ClimateGrid();
    }
    return std::move(loaded).value();
  }();
  return instance;
}

ClimateCell ClimateGrid::at(double latitude, double longitude) const {
  if (cells_.empty()) return {};
  const int row =
      std::clamp(static_cast<int>(std::floor((90.0 - latitude) / cellDegrees_)), 0, rows_ - 1);
  int column = static_cast<int>(std::floor((longitude + 180.0) / cellDegrees_)) % columns_;
  // Longitudes wrap: with 720 columns, 180 maps to column 0, and -190 gives -20, moved to 700.
  if (column < 0) column += columns_;
  const std::uint32_t bits = cells_[static_cast<std::size_t>(row) * columns_ + column];
  ClimateCell cell;
  // Bits 16–23 give elevation in 40 m steps from -400 m (0..255 covers -400..9800 m); two 5-bit
  // fractions follow, and the low six bits give westward land in 100 km steps up to 6300 km.
  cell.elevationMetres = static_cast<double>(bits >> 16) * 40.0 - 400.0;
  cell.landAround = static_cast<double>((bits >> 11) & 31) / 31.0;
  cell.landUpwind = static_cast<double>((bits >> 6) & 31) / 31.0;
  cell.landWestwardKm = static_cast<double>(bits & 63) * 100.0;
  return cell;
}

}  // namespace corvane::service

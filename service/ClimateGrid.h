#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::service {

// What the synthetic weather knows of a place's surroundings, from the climate grid.
struct ClimateCell {
  double elevationMetres = 0;  // where people live in the cell
  double landAround = 0;       // land within 1000 km, 0..1
  double landUpwind = 0;       // land around the air's origin 2000 km upwind, 0..1
  double landWestwardKm = 0;   // land to the west before the sea; 0 at sea
};

// The half-degree climate grid of resources/climate/cells.txt (made by
// scripts/climate/generate.js from Natural Earth land and GeoNames elevations). Immutable
// once loaded; thread-safe.
class ClimateGrid {
 public:
  // An empty grid answers every place with sea-level open ocean.
  ClimateGrid() = default;
  static foundation::Result<ClimateGrid> fromText(std::string_view text);
  static foundation::Result<ClimateGrid> fromFile(const std::filesystem::path& file);
  // The bundle's grid, loaded on first use; empty (with one console line) when missing.
  static const ClimateGrid& shared();

  ClimateCell at(double latitude, double longitude) const;
  bool empty() const { return cells_.empty(); }

 private:
  int rows_ = 0;
  int columns_ = 0;
  double cellDegrees_ = 0;
  std::vector<std::uint32_t> cells_;  // the 24 bits of each cell, row by row from 90N
};

}  // namespace corvane::service

/*
 * Lays widgets out in a first-fit pass. Each page is a 3-row by 2-half grid of booleans marking
 * taken cells. Every widget scans pages, then rows, then halves, and takes the first spot its span
 * fits, opening a new empty page when no page has room. The frame's x comes from the half, y from
 * the row, and the size from the widget's family.
 */
#include "home/HomeScreenLayout.h"

#include <array>
#include <optional>

namespace corvane::home {

namespace {

using M = HomeScreenMetrics;
using widgets::WidgetFamily;

// Halves across and rows down that a family takes; nullopt for no place on the home screen.
std::optional<std::pair<int, int>> spanOf(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
      return std::pair{1, 1};
    case WidgetFamily::systemMedium:
      return std::pair{2, 1};
    case WidgetFamily::systemLarge:
      return std::pair{2, 2};
    default:
      return std::nullopt;
  }
}

using PageCells = std::array<std::array<bool, 2>, M::kRowsPerPage>;

bool fits(const PageCells& cells, int row, int half, std::pair<int, int> span) {
  // Example: a medium widget (span 2×1) at half 1 fails because 1+2 > 2, and a large one (2×2) at
  // row 2 fails because 2+2 > 3.
  if (half + span.first > 2 || row + span.second > M::kRowsPerPage) return false;
  for (int r = row; r < row + span.second; ++r) {
    for (int h = half; h < half + span.first; ++h) {
      if (cells[r][h]) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<HomePageLayout> layoutHomeScreen(const std::vector<PlacedWidget>& widgets) {
  std::vector<HomePageLayout> pages(1);
  std::vector<PageCells> taken(1, PageCells{});
  for (const PlacedWidget& widget : widgets) {
    auto span = spanOf(widget.family);
    if (!span) continue;
    const ui::Size size = widgets::familySize(widget.family);
    bool placed = false;
    // The page loop has no upper bound, but every span spanOf returns fits an empty page, so a
    // newly added page always ends it.
    for (std::size_t page = 0; !placed; ++page) {
      if (page == pages.size()) {
        pages.emplace_back();
        taken.emplace_back();
      }
      for (int row = 0; row < M::kRowsPerPage && !placed; ++row) {
        for (int half = 0; half < 2 && !placed; ++half) {
          if (!fits(taken[page], row, half, *span)) continue;
          for (int r = row; r < row + span->second; ++r) {
            for (int h = half; h < half + span->first; ++h) taken[page][r][h] = true;
          }
          // Example: half 1 gives x = 26 + small width + 22, and row 2 gives y = 64 + 2·204 = 472;
          // a medium or large widget always starts at half 0, so x = 26.
          const double x =
              M::kSideMargin + half * (familySize(WidgetFamily::systemSmall).width + M::kColumnGap);
          const double y = M::kGridTop + row * M::kRowPitch;
          pages[page].widgets.push_back({widget.id, ui::Rect::make(x, y, size.width, size.height)});
          placed = true;
        }
      }
    }
  }
  return pages;
}

}  // namespace corvane::home

#pragma once

#include <string>
#include <vector>

#include "home/PlacedWidgetStore.h"
#include "platform/ui/Geometry.h"

namespace corvane::home {

// Where the home screen's parts go on the 390 × 844 point phone, in points.
struct HomeScreenMetrics {
  static constexpr double kScreenWidth = 390;
  static constexpr double kScreenHeight = 844;
  static constexpr double kStatusBarHeight = 44;
  static constexpr double kGridTop = 64;
  // Half a row holds a small widget; the two halves sit in the side margins of a medium one.
  static constexpr double kSideMargin = 26;
  static constexpr double kColumnGap = 22;
  static constexpr double kRowPitch = 204;
  static constexpr int kRowsPerPage = 3;
  // The widget's name under it.
  static constexpr double kNameGap = 4;
  static constexpr double kNameHeight = 16;
  static constexpr double kPageDotsTop = 676;
  static constexpr double kPageDotsHeight = 20;
  static constexpr double kDockTop = 712;
  static constexpr double kDockHeight = 96;
  static constexpr double kDockInset = 12;
  static constexpr double kAppIconSide = 64;
};

// One placed widget's place on a page of the home screen.
struct PlacedFrame {
  std::string id;
  ui::Rect frame;  // the widget's own rectangle, in the page's coordinates
};

struct HomePageLayout {
  std::vector<PlacedFrame> widgets;
};

// Lays the home screen's widgets out on pages, in order, each where it first fits: a page has
// three rows of two halves; a small widget takes a half, a medium one a row, a large one two
// rows. A later small widget fills a half an earlier one left free. Widgets of other families
// (accessories, extra large) have no place on a phone's home screen and are left out. Always
// at least one page. Pure.
std::vector<HomePageLayout> layoutHomeScreen(const std::vector<PlacedWidget>& widgets);

}  // namespace corvane::home

#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace corvane::app {

// Reload animations for table views. They do not reload the table: the caller reloads it
// (reloadData below) and then starts one, which moves the table or its visible cells from a
// starting state back to their place. Durations are in seconds. Main thread.
namespace TableViewAnimation {

// The whole table slides in from above or below, fades, or springs back from a transform.
struct Table {
  enum class Kind { top, bottom, fade, custom };
  Kind kind = Kind::fade;
  double duration = 0;
  ui::AffineTransform transform;  // custom only: the starting transform
  ui::AnimationOptions options = 0;

  static Table top(double duration) { return {Kind::top, duration, {}, 0}; }
  static Table bottom(double duration) { return {Kind::bottom, duration, {}, 0}; }
  static Table fade(double duration) { return {Kind::fade, duration, {}, 0}; }
  static Table custom(double duration, ui::AffineTransform transform,
                      ui::AnimationOptions options) {
    return {Kind::custom, duration, transform, options};
  }
};

// The visible cells, one after another, slide in from the left or right, fade in, or spring
// back from a transform.
struct Cell {
  enum class Kind { left, right, fade, custom };
  Kind kind = Kind::fade;
  double duration = 0;
  ui::AffineTransform transform;  // custom only
  ui::AnimationOptions options = 0;

  static Cell left(double duration) { return {Kind::left, duration, {}, 0}; }
  static Cell right(double duration) { return {Kind::right, duration, {}, 0}; }
  static Cell fade(double duration) { return {Kind::fade, duration, {}, 0}; }
  static Cell custom(double duration, ui::AffineTransform transform, ui::AnimationOptions options) {
    return {Kind::custom, duration, transform, options};
  }
};

// The key of the fade over the table's layer.
inline constexpr const char* kReloadFadeKey = "UITableViewReloadDataAnimationKey";
// The key of each cell's slide or fade on its layer.
inline constexpr const char* kCellAnimationKey = "TableViewAnimationCell";

}  // namespace TableViewAnimation

// The completion runs once on the main loop: when the slide ends (top, bottom, custom) or
// `duration` after the call (fade).
void animateReload(ui::TableView& table, const TableViewAnimation::Table& animation,
                   std::function<void()> completion = {});
// Cell i of the animated cells starts duration / V × i after the call, V being the number of
// visible cells. left and right animate the visible cells at `indexPaths` in that order (all
// visible cells without a list); fade and custom animate all visible cells. The completion
// runs once on the main loop, 2 × duration after the call (duration for fade), also when no
// cell is visible; delays count whole milliseconds.
void animateReload(ui::TableView& table, const TableViewAnimation::Cell& animation,
                   const std::optional<std::vector<ui::IndexPath>>& indexPaths,
                   std::function<void()> completion = {});
// Without a transaction: reloads and runs the completion at once. With one: reloads with view
// animations off and runs the completion when the transaction's animations are done, with
// view animations on again.
void reloadData(ui::TableView& table, bool inTransaction, std::function<void()> completion = {});

}  // namespace corvane::app

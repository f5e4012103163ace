/*
 * Animates table reloads. A whole table can slide in from above or below, cross-fade, or spring
 * from a custom transform. Cells can slide in from either side, fade in, or spring from a custom
 * transform, each one staggered. Slides both add a layer animation and spring the view's transform
 * back to identity. Completions are scheduled on the main loop after a computed delay. reloadData
 * can run the reload inside a transaction with view animations turned off.
 */
#include "Corvane/shell/TableViewAnimation.h"

#include <memory>
#include <string>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"

namespace corvane::app {

namespace {

// The table's spring uses damping 0.75; cells use a bouncier 0.55.
constexpr double kTableDamping = 0.75;
constexpr double kCellDamping = 0.55;

// Delays after the call are whole milliseconds.
double wholeMilliseconds(double seconds) {
  // Truncates toward zero, so 0.3456 seconds becomes 345 ms, which is 0.345 seconds.
  return static_cast<double>(static_cast<long long>(seconds * 1000)) / 1000;
}

void runLater(double seconds, std::function<void()> completion) {
  foundation::MainLoop::main().asyncAfter(wholeMilliseconds(seconds),
                                          [completion = std::move(completion)] {
                                            // Accepts an empty completion and simply does nothing.
                                            if (completion) completion();
                                          });
}

// A slide of one property from `from` back to 0 (or to 1 for opacity), starting `delay` from
// now; the layer keeps it as data for the renderer.
void addSlide(ui::Layer& layer, const std::string& key, const char* keyPath, double from, double to,
              double duration, double delay) {
  auto slide = ui::BasicAnimation::make(keyPath);
  slide->fromValue = from;
  slide->toValue = to;
  slide->duration = duration;
  // The start time is absolute on the main loop's clock, which lets staggered cells begin at
  // different moments.
  slide->beginTime = foundation::MainLoop::main().now() + delay;
  slide->timing = ui::TimingFunction::easeOut;
  layer.add(slide, key);
}

// Springs the view from `start` back to identity.
void springBack(ui::View& view, const ui::AffineTransform& start, double duration, double delay,
                double damping, ui::AnimationOptions options,
                std::function<void(bool)> completion = {}) {
  // The start transform is applied at once, and the animation brings it back to identity. The weak
  // pointer keeps the animation from extending the view's life.
  view.setTransform(start);
  std::weak_ptr<ui::View> weak = view.shared_from_this();
  ui::View::animate(
      duration, delay, damping, 0, options,
      [weak] {
        if (auto target = weak.lock()) target->setTransform(ui::AffineTransform::identity());
      },
      std::move(completion));
}

}  // namespace

void animateReload(ui::TableView& table, const TableViewAnimation::Table& animation,
                   std::function<void()> completion) {
  using Kind = TableViewAnimation::Table::Kind;
  const double d = animation.duration;
  auto finish = [completion = std::move(completion)](bool) {
    if (completion) completion();
  };
  const double height = table.frame().height();
  switch (animation.kind) {
    case Kind::top:
    case Kind::bottom: {
      // A top slide starts one table height above, for example −600 for a 600-point table; a
      // bottom slide starts one height below.
      const double offset = animation.kind == Kind::top ? -height : height;
      addSlide(table.layer(), "TableViewAnimationTable", "transform.translation.y", offset, 0, d,
               0);
      springBack(table, ui::AffineTransform::translation(0, offset), d, 0, kTableDamping, 0,
                 finish);
      break;
    }
    case Kind::fade: {
      auto fade = ui::Transition::make(ui::TransitionType::fade, d);
      fade->timing = ui::TimingFunction::easeInEaseOut;
      fade->fillMode = ui::FillMode::both;
      table.layer().add(fade, TableViewAnimation::kReloadFadeKey);
      // The fade has no view animation to report its end, so the completion is scheduled after one
      // duration.
      runLater(d, [finish] { finish(true); });
      break;
    }
    case Kind::custom:
      springBack(table, animation.transform, d, 0, kTableDamping, animation.options, finish);
      break;
  }
}

void animateReload(ui::TableView& table, const TableViewAnimation::Cell& animation,
                   const std::optional<std::vector<ui::IndexPath>>& indexPaths,
                   std::function<void()> completion) {
  using Kind = TableViewAnimation::Cell::Kind;
  const double d = animation.duration;
  const auto visible = table.visibleCells();
  // The stagger divides by the number of visible cells even when fewer cells animate. Example:
  // with duration 0.6 and 6 visible cells, cell 3 starts after 0.3 seconds.
  const double visibleCount = static_cast<double>(visible.size());

  std::vector<std::shared_ptr<ui::TableViewCell>> cells;
  const bool slides = animation.kind == Kind::left || animation.kind == Kind::right;
  // Only slides use `indexPaths`, and rows for which cellForRow returns nothing are skipped. Fade
  // and custom always animate every visible cell.
  if (slides && indexPaths) {
    for (const auto& indexPath : *indexPaths) {
      if (auto cell = table.cellForRow(indexPath)) cells.push_back(std::move(cell));
    }
  } else {
    cells = visible;
  }

  for (std::size_t i = 0; i < cells.size(); ++i) {
    ui::TableViewCell& cell = *cells[i];
    const double delay = d / visibleCount * static_cast<double>(i);
    switch (animation.kind) {
      case Kind::left:
      case Kind::right: {
        const double offset =
            animation.kind == Kind::left ? -cell.frame().width() : cell.frame().width();
        addSlide(cell.layer(), TableViewAnimation::kCellAnimationKey, "transform.translation.x",
                 offset, 0, d, delay);
        springBack(cell, ui::AffineTransform::translation(offset, 0), d, delay, kCellDamping, 0);
        break;
      }
      case Kind::fade: {
        addSlide(cell.layer(), TableViewAnimation::kCellAnimationKey, "opacity", 0, 1, d, delay);
        // The alpha drops to 0 at once, so the cell stays hidden until its delayed fade brings it
        // to 1.
        cell.setAlpha(0);
        std::weak_ptr<ui::View> weak = cell.shared_from_this();
        ui::View::animate(d, delay, 0, [weak] {
          if (auto target = weak.lock()) target->setAlpha(1);
        });
        break;
      }
      case Kind::custom:
        springBack(cell, animation.transform, d, delay, kCellDamping, animation.options);
        break;
    }
  }
  // Fades finish after d and the other kinds after 2d. Example: d 0.5 gives 1 second. For slides
  // and custom, the last cell starts before d and lasts d, so all of them end by 2d.
  runLater(animation.kind == Kind::fade ? d : 2 * d, std::move(completion));
}

void reloadData(ui::TableView& table, bool inTransaction, std::function<void()> completion) {
  // Outside a transaction, the reload and the completion both run synchronously.
  if (!inTransaction) {
    table.reloadData();
    if (completion) completion();
    return;
  }
  // Animations stay off until the transaction's completion block turns them back on, and that
  // happens before the caller's completion runs.
  ui::View::setAnimationsEnabled(false);
  ui::Transaction::begin();
  ui::Transaction::setCompletionBlock([completion = std::move(completion)] {
    ui::View::setAnimationsEnabled(true);
    if (completion) completion();
  });
  table.reloadData();
  table.beginUpdates();
  table.endUpdates();
  ui::Transaction::commit();
}

}  // namespace corvane::app

/*
 * Computes lock screen positions and the first widget choice. layoutLockScreen walks the placed
 * widgets once, gathering accessories into a row until the next one would overflow the margins. It
 * then centres and emits that row through placeRow. lockScreenFirstWidgets picks a family per
 * bundle widget by cycling a fixed rectangular-circular-circular pattern.
 */
#include "home/LockScreenLayout.h"

#include <algorithm>

#include "platform/widgets/WidgetFamily.h"

namespace corvane::home {

namespace {

using LM = LockScreenMetrics;
using widgets::WidgetFamily;

// The row must not be empty, because row.size() - 1 would wrap. The row is cleared afterwards, so
// the caller can start the next row in it.
void placeRow(std::vector<std::pair<std::string, ui::Size>>& row, double top,
              std::vector<std::pair<std::string, ui::Rect>>& into) {
  double width = 0;
  for (const auto& [id, size] : row) width += size.width;
  width += LM::kAccessoryGap * static_cast<double>(row.size() - 1);
  // Centres the row: a total width of 328 gives x = (390 - 328) / 2 = 31.
  double x = (LM::kScreenWidth - width) / 2;
  for (const auto& [id, size] : row) {
    into.emplace_back(id, ui::Rect::make(x, top, size.width, size.height));
    x += size.width + LM::kAccessoryGap;
  }
  row.clear();
}

}  // namespace

LockScreenLayout layoutLockScreen(const std::vector<PlacedWidget>& widgets) {
  LockScreenLayout layout;
  std::vector<std::pair<std::string, ui::Size>> row;
  double rowWidth = 0;
  double rowHeight = 0;
  double top = LM::kAccessoriesTop;
  // Leaves 390 - 2 × 24 = 342 points for each row.
  const double available = LM::kScreenWidth - 2 * LM::kSideMargin;
  for (const PlacedWidget& widget : widgets) {
    const ui::Size size = widgets::familySize(widget.family);
    if (widget.family == WidgetFamily::accessoryInline) {
      // Only the first inline widget gets a frame; later inline ones are skipped without taking
      // row space.
      if (!layout.inlineWidget) {
        layout.inlineWidget.emplace(
            widget.id, ui::Rect::make((LM::kScreenWidth - size.width) / 2, LM::kInlineTop,
                                      size.width, size.height));
      }
      continue;
    }
    if (!widgets::isAccessory(widget.family)) continue;
    const double needed = row.empty() ? size.width : rowWidth + LM::kAccessoryGap + size.width;
    // For widths of 160, 72 and 72, needed reaches 160 + 12 + 72 + 12 + 72 = 328 ≤ 342, so all
    // three share a row. A further 72 would need 412 and starts a new row. A widget is never
    // refused by an empty row, even when it is wider than the space.
    if (!row.empty() && needed > available) {
      placeRow(row, top, layout.accessories);
      top += rowHeight + LM::kRowGap;
      rowHeight = 0;
    }
    rowWidth = row.empty() ? size.width : rowWidth + LM::kAccessoryGap + size.width;
    rowHeight = std::max(rowHeight, size.height);
    row.emplace_back(widget.id, size);
  }
  if (!row.empty()) {
    placeRow(row, top, layout.accessories);
    top += rowHeight + LM::kRowGap;
  }
  // top stands one row gap past the last row, so the gap is taken back before the card gap is
  // added. With no accessories this gives 244 - 12 + 24 = 256.
  layout.cardTop = top - LM::kRowGap + LM::kCardGap;
  return layout;
}

std::vector<std::pair<std::string, WidgetFamily>> lockScreenFirstWidgets(
    const extensions::WidgetBundleDescription& bundle) {
  static constexpr WidgetFamily kPattern[] = {WidgetFamily::accessoryRectangular,
                                              WidgetFamily::accessoryCircular,
                                              WidgetFamily::accessoryCircular};
  std::vector<std::pair<std::string, WidgetFamily>> placed;
  bool inlineTaken = false;
  std::size_t next = 0;
  for (const auto& widget : bundle.widgets) {
    std::vector<WidgetFamily> accessories;
    for (WidgetFamily family : widget.supportedFamilies) {
      if (widgets::isAccessory(family)) accessories.push_back(family);
    }
    if (accessories.empty()) continue;
    const auto offers = [&](WidgetFamily family) {
      return std::find(accessories.begin(), accessories.end(), family) != accessories.end();
    };
    // Once the inline slot is taken, a widget offering inline goes on to the pattern. A widget
    // whose only accessory family is inline still takes it there, and layoutLockScreen leaves such
    // extra inline widgets out.
    if (!inlineTaken && offers(WidgetFamily::accessoryInline)) {
      inlineTaken = true;
      placed.emplace_back(widget.kind, WidgetFamily::accessoryInline);
      continue;
    }
    // A widget with one family takes it and leaves the pattern where it was: the wide-only
    // chart pair makes a row of its own, and the rows after it keep their shape.
    if (accessories.size() == 1) {
      placed.emplace_back(widget.kind, accessories.front());
      continue;
    }
    // next advances only here, so with rectangular-only, circular-capable, circular-capable
    // widgets in order, the latter two get rectangular, then circular.
    const WidgetFamily wanted = kPattern[next++ % std::size(kPattern)];
    placed.emplace_back(widget.kind, offers(wanted) ? wanted : accessories.front());
  }
  return placed;
}

}  // namespace corvane::home

#include "platform/widgets/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/ui/Image.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/ChartLayout.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/SymbolCatalog.h"

namespace corvane::widgets {

namespace {

// Groups and custom views have no layout of their own: their children join their parent's.
bool isTransparent(NodeKind kind) {
  return kind == NodeKind::group || kind == NodeKind::custom;
}

std::optional<double> shrunk(std::optional<double> length, double by) {
  if (!length || std::isinf(*length)) return length;
  return std::max(0.0, *length - by);
}

double finiteOr(std::optional<double> length, double fallback) {
  return length && std::isfinite(*length) ? std::max(0.0, *length) : fallback;
}

ui::Size sanitized(ui::Size size) {
  auto clean = [](double v) { return std::isnan(v) || v < 0 ? 0.0 : v; };
  return {clean(size.width), clean(size.height)};
}

// The flexible frame's rule on one axis: the proposal kept within the bounds goes to the
// child; the frame then takes the child's size, pulled up to the minimum and out towards the
// proposal (no further than the maximum).
struct FlexAxis {
  std::optional<double> min;
  std::optional<double> ideal;
  std::optional<double> max;

  std::optional<double> childProposal(std::optional<double> proposed) const {
    std::optional<double> p = proposed ? proposed : ideal;
    if (!p) return p;
    double v = *p;
    if (min) v = std::max(*min, v);
    if (max) v = std::min(*max, v);
    return v;
  }
  double size(double child, std::optional<double> proposal) const {
    double result = child;
    if (min) result = std::max(*min, proposal ? std::min(result, *proposal) : result);
    if (max) result = std::min(*max, proposal ? std::max(result, *proposal) : result);
    return result;
  }
};

ui::Rect centredIn(ui::Rect frame, ui::Size size) {
  return ui::Rect::make(frame.x() + (frame.width() - size.width) / 2,
                        frame.y() + (frame.height() - size.height) / 2, size.width, size.height);
}

}  // namespace

void LayoutEngine::layout(ResolvedNode& root, ui::Rect bounds) {
  auto reset = [](auto& self, ResolvedNode& node) -> void {
    node.sizeCache.clear();
    node.laidOut = false;
    node.frame = {};
    node.drawnLines = 0;
    for (auto& child : node.children) self(self, *child);
  };
  reset(reset, root);
  const ui::Size size = sizeThatFits(root, {bounds.width(), bounds.height()});
  place(root, centredIn(bounds, size));
  settleTransparentFrames(root);
}

ui::Size LayoutEngine::sizeThatFits(ResolvedNode& node, Proposal proposal) {
  for (const auto& [asked, size] : node.sizeCache) {
    if (asked == proposal) return size;
  }
  const ui::Size size = sanitized(computeSize(node, proposal));
  node.sizeCache.emplace_back(proposal, size);
  return size;
}

ui::Size LayoutEngine::computeSize(ResolvedNode& node, Proposal proposal) {
  switch (node.kind()) {
    case NodeKind::text:
      return textSize(node, proposal, nullptr);
    case NodeKind::image: {
      auto picture = node.data.platformImage ? node.data.image : ui::Image::named(node.data.string);
      const ui::Size natural = picture ? picture->size() : ui::Size{};
      if (!node.data.resizable) return natural;
      return {proposal.width.value_or(natural.width), proposal.height.value_or(natural.height)};
    }
    case NodeKind::symbol: {
      if (!SymbolCatalog::contains(node.data.string)) return {};
      const double side = SymbolCatalog::side(node.font.size());
      return {side, side};
    }
    case NodeKind::color:
    case NodeKind::accessoryWidgetBackground:
    case NodeKind::roundedRectangle:
      return {proposal.width.value_or(kShapeIdealSide), proposal.height.value_or(kShapeIdealSide)};
    case NodeKind::chart:
      return {proposal.width.value_or(kChartIdealWidth),
              proposal.height.value_or(kChartIdealHeight)};
    case NodeKind::spacer: {
      const double minimum = std::max(0.0, node.data.length.value_or(kDefaultSpacerMinLength));
      return {std::max(proposal.width.value_or(minimum), minimum),
              std::max(proposal.height.value_or(minimum), minimum)};
    }
    case NodeKind::hStack:
    case NodeKind::lazyHStack: {
      const auto list = items(node);
      return stackSize(Axis::horizontal, list, spacings(node, list), proposal,
                       node.kind() == NodeKind::lazyHStack);
    }
    case NodeKind::vStack: {
      const auto list = items(node);
      return stackSize(Axis::vertical, list, spacings(node, list), proposal);
    }
    case NodeKind::zStack: {
      ui::Size size;
      for (const Item& item : items(node)) {
        const ui::Size s = sizeThatFits(*item.node, proposal);
        size = {std::max(size.width, s.width), std::max(size.height, s.height)};
      }
      return size;
    }
    case NodeKind::group:
    case NodeKind::custom: {
      const auto list = items(node);
      if (list.size() == 1) return itemSize(list.front(), Axis::vertical, proposal);
      return stackSize(Axis::vertical, list, spacings(node, list), proposal);
    }
    case NodeKind::label: {
      const auto list = items(node);
      return stackSize(Axis::horizontal, list, spacings(node, list), proposal);
    }
    case NodeKind::gauge:
      return gaugeSize(node, proposal);
    case NodeKind::frame:
    case NodeKind::flexibleFrame:
      return frameSize(node, proposal, nullptr);
    case NodeKind::padding: {
      const ui::EdgeInsets& e = node.data.insets;
      const ui::Size child = sizeThatFits(
          *node.children.front(),
          {shrunk(proposal.width, e.left + e.right), shrunk(proposal.height, e.top + e.bottom)});
      return {child.width + e.left + e.right, child.height + e.top + e.bottom};
    }
    case NodeKind::background:
    case NodeKind::containerBackground:
    case NodeKind::gesture:
      return sizeThatFits(*node.children.front(), proposal);
    default:
      return {};
  }
}

ui::Size LayoutEngine::textSize(ResolvedNode& node, Proposal proposal, int* lines) {
  if (node.text.empty()) {
    if (lines) *lines = 0;
    return {};
  }
  std::optional<double> width;
  if (proposal.width && std::isfinite(*proposal.width)) width = std::max(0.0, *proposal.width);
  int maxLines = node.lineLimit && *node.lineLimit > 0 ? *node.lineLimit : 0;
  TextMetrics m = measurer_.measure(node.text, node.font, width, maxLines);
  // Lines that do not fit the height offered are dropped; the first always shows.
  if (proposal.height && std::isfinite(*proposal.height) && m.lineCount > 1 &&
      m.size.height > *proposal.height) {
    const double lineHeight = m.size.height / m.lineCount;
    const int fitting = std::max(1, static_cast<int>(std::floor(*proposal.height / lineHeight)));
    if (fitting < m.lineCount) {
      maxLines = fitting;
      m = measurer_.measure(node.text, node.font, width, maxLines);
    }
  }
  if (lines) *lines = maxLines;
  return {width ? std::min(m.size.width, *width) : m.size.width, m.size.height};
}

ui::Size LayoutEngine::frameSize(ResolvedNode& node, Proposal proposal, Proposal* childProposal) {
  const FrameSpec& f = node.data.frame;
  ResolvedNode& child = *node.children.front();
  if (node.kind() == NodeKind::frame) {
    const Proposal p{f.width ? f.width : proposal.width, f.height ? f.height : proposal.height};
    if (childProposal) *childProposal = p;
    const ui::Size c = sizeThatFits(child, p);
    return {f.width.value_or(c.width), f.height.value_or(c.height)};
  }
  const FlexAxis horizontal{f.minWidth, f.idealWidth, f.maxWidth};
  const FlexAxis vertical{f.minHeight, f.idealHeight, f.maxHeight};
  const Proposal p{horizontal.childProposal(proposal.width),
                   vertical.childProposal(proposal.height)};
  if (childProposal) *childProposal = p;
  const ui::Size c = sizeThatFits(child, p);
  return {horizontal.size(c.width, p.width), vertical.size(c.height, p.height)};
}

ui::Size LayoutEngine::gaugeSize(ResolvedNode& node, Proposal proposal) {
  if (node.gaugeStyle == GaugeStyle::accessoryCircular) {
    const double side = std::min(finiteOr(proposal.width, kCircularGaugeIdealSide),
                                 finiteOr(proposal.height, kCircularGaugeIdealSide));
    return {side, side};
  }
  // A bar under a row of the label and the current value, the end labels beside the bar.
  auto ideal = [&](std::size_t role) { return sizeThatFits(*node.children[role], {}); };
  const ui::Size label = ideal(0), current = ideal(1), low = ideal(2), high = ideal(3);
  const double top = std::max(label.height, current.height);
  const double bar = std::max({kLinearGaugeBarHeight, low.height, high.height});
  const double width =
      finiteOr(proposal.width, low.width + high.width + 2 * kDefaultSpacing + 10 * kSymbolGrid);
  return {width, top + (top > 0 ? kLabelSpacing : 0) + bar};
}

std::vector<LayoutEngine::Item> LayoutEngine::items(ResolvedNode& container) {
  std::vector<Item> out;
  auto collect = [&](auto& self, ResolvedNode& node) -> void {
    if (node.kind() == NodeKind::empty) return;
    if (isTransparent(node.kind())) {
      for (auto& child : node.children) self(self, *child);
      return;
    }
    out.push_back({&node, node.kind() == NodeKind::spacer});
  };
  if (container.kind() == NodeKind::label) {
    // The icon comes first.
    collect(collect, *container.children[1]);
    collect(collect, *container.children[0]);
  } else {
    for (auto& child : container.children) collect(collect, *child);
  }
  return out;
}

std::vector<double> LayoutEngine::spacings(const ResolvedNode& stack,
                                           const std::vector<Item>& list) const {
  double spacing = kDefaultSpacing;
  if (stack.kind() == NodeKind::label) {
    spacing = kLabelSpacing;
  } else if (!isTransparent(stack.kind()) && stack.data.length &&
             std::isfinite(*stack.data.length)) {
    spacing = *stack.data.length;
  }
  std::vector<double> out(list.size(), 0.0);
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (!list[i - 1].spacer && !list[i].spacer) out[i] = spacing;
  }
  return out;
}

ui::Size LayoutEngine::itemSize(const Item& item, Axis axis, Proposal proposal) {
  if (!item.spacer) return sizeThatFits(*item.node, proposal);
  const double minimum = std::max(0.0, item.node->data.length.value_or(kDefaultSpacerMinLength));
  const std::optional<double> along = axis == Axis::horizontal ? proposal.width : proposal.height;
  const double length = std::max(along.value_or(minimum), minimum);
  return axis == Axis::horizontal ? ui::Size{length, 0} : ui::Size{0, length};
}

std::vector<ui::Size> LayoutEngine::stackSizes(Axis axis, const std::vector<Item>& list,
                                               const std::vector<double>& spacing,
                                               Proposal proposal, bool lazy) {
  const bool horizontal = axis == Axis::horizontal;
  const std::optional<double> along = horizontal ? proposal.width : proposal.height;
  const std::optional<double> across = horizontal ? proposal.height : proposal.width;
  auto offer = [&](std::optional<double> length) {
    return horizontal ? Proposal{length, across} : Proposal{across, length};
  };
  auto lengthOf = [&](ui::Size s) { return horizontal ? s.width : s.height; };

  const std::size_t n = list.size();
  std::vector<ui::Size> sizes(n);
  if (!along || lazy) {
    for (std::size_t i = 0; i < n; ++i) sizes[i] = itemSize(list[i], axis, offer(std::nullopt));
    // A lazy row gives its children their ideal widths, and may run into the margin around
    // it; once it would run further than that, it shares the width it is offered as any
    // stack does, so that a long text is cut instead of running out of its widget over its
    // neighbours. (A lazy column keeps its children's heights: negative paddings pull its
    // rows together.)
    double total = std::accumulate(spacing.begin(), spacing.end(), 0.0);
    for (const ui::Size& s : sizes) total += lengthOf(s);
    if (!horizontal || !along || !std::isfinite(*along) || total <= *along + kDefaultPadding) {
      return sizes;
    }
  }

  // Content first, the least flexible first, each offered an equal share of what the other
  // content has not taken and the greedy children (spacers, and whatever grows without end)
  // do not need as their minimum. The greedy ones then share what is left. No child is ever
  // offered so much that a later one would get less than its minimum.
  std::vector<double> minimum(n), flexibility(n);
  std::vector<bool> greedy(n);
  for (std::size_t i = 0; i < n; ++i) {
    minimum[i] = lengthOf(itemSize(list[i], axis, offer(0.0)));
    const double maximum = lengthOf(itemSize(list[i], axis, offer(infinity)));
    greedy[i] = list[i].spacer || std::isinf(maximum);
    flexibility[i] = greedy[i] ? infinity : maximum - minimum[i];
    if (std::isnan(flexibility[i])) flexibility[i] = infinity;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (greedy[a] != greedy[b]) return !greedy[a];
    return flexibility[a] < flexibility[b];
  });
  std::vector<double> laterMinimum(n + 1, 0.0);
  for (std::size_t k = n; k-- > 0;) laterMinimum[k] = laterMinimum[k + 1] + minimum[order[k]];
  double greedyMinimum = 0;
  std::size_t contentCount = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (greedy[i]) {
      greedyMinimum += minimum[i];
    } else {
      ++contentCount;
    }
  }

  double remaining = std::max(0.0, *along - std::accumulate(spacing.begin(), spacing.end(), 0.0));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    const double share = k < contentCount
                             ? (remaining - greedyMinimum) / static_cast<double>(contentCount - k)
                             : remaining / static_cast<double>(n - k);
    double length = std::min(share, remaining - laterMinimum[k + 1]);
    if (!(length > 0)) length = 0;
    sizes[i] = itemSize(list[i], axis, offer(length));
    remaining = std::max(0.0, remaining - lengthOf(sizes[i]));
  }
  return sizes;
}

ui::Size LayoutEngine::stackSize(Axis axis, const std::vector<Item>& list,
                                 const std::vector<double>& spacing, Proposal proposal, bool lazy) {
  if (list.empty()) return {};
  const auto sizes = stackSizes(axis, list, spacing, proposal, lazy);
  double along = std::accumulate(spacing.begin(), spacing.end(), 0.0);
  double across = 0;
  for (const ui::Size& s : sizes) {
    along += axis == Axis::horizontal ? s.width : s.height;
    across = std::max(across, axis == Axis::horizontal ? s.height : s.width);
  }
  return axis == Axis::horizontal ? ui::Size{along, across} : ui::Size{across, along};
}

void LayoutEngine::placeStack(Axis axis, const std::vector<Item>& list,
                              const std::vector<double>& spacing, Alignment alignment,
                              ui::Rect frame, bool lazy) {
  const auto sizes = stackSizes(axis, list, spacing, {frame.width(), frame.height()}, lazy);
  double cursor = axis == Axis::horizontal ? frame.x() : frame.y();
  for (std::size_t i = 0; i < list.size(); ++i) {
    cursor += spacing[i];
    const ui::Size s = sizes[i];
    ui::Rect rect;
    if (axis == Axis::horizontal) {
      const double y =
          frame.y() + (frame.height() - s.height) * alignmentFactor(alignment.vertical);
      rect = ui::Rect::make(cursor, y, s.width, s.height);
      cursor += s.width;
    } else {
      const double x =
          frame.x() + (frame.width() - s.width) * alignmentFactor(alignment.horizontal);
      rect = ui::Rect::make(x, cursor, s.width, s.height);
      cursor += s.height;
    }
    place(*list[i].node, rect);
  }
}

void LayoutEngine::placeZStack(const std::vector<Item>& list, Alignment alignment, ui::Rect frame) {
  for (const Item& item : list) {
    placeAligned(*item.node, {frame.width(), frame.height()}, alignment, frame);
  }
}

void LayoutEngine::placeAligned(ResolvedNode& child, Proposal proposal, Alignment alignment,
                                ui::Rect frame) {
  const ui::Size s = sizeThatFits(child, proposal);
  place(child, ui::Rect::make(
                   frame.x() + (frame.width() - s.width) * alignmentFactor(alignment.horizontal),
                   frame.y() + (frame.height() - s.height) * alignmentFactor(alignment.vertical),
                   s.width, s.height));
}

void LayoutEngine::placeCentredAt(ResolvedNode& child, Proposal proposal, ui::Point centre,
                                  ui::Rect within) {
  const ui::Size s = sizeThatFits(child, proposal);
  // Kept inside `within` where it fits.
  const double x =
      std::clamp(centre.x - s.width / 2, within.x(), std::max(within.x(), within.maxX() - s.width));
  const double y = std::clamp(centre.y - s.height / 2, within.y(),
                              std::max(within.y(), within.maxY() - s.height));
  place(child, ui::Rect::make(x, y, s.width, s.height));
}

void LayoutEngine::placeGauge(ResolvedNode& node, ui::Rect frame) {
  ResolvedNode& label = *node.children[0];
  ResolvedNode& current = *node.children[1];
  ResolvedNode& low = *node.children[2];
  ResolvedNode& high = *node.children[3];
  if (node.gaugeStyle == GaugeStyle::accessoryCircular) {
    const double side = std::min(frame.width(), frame.height());
    const ui::Rect box = centredIn(frame, {side, side});
    const double ring = std::max(2.0, std::round(side * kCircularGaugeRingShare));
    const double inner = std::max(0.0, side - 2 * ring);
    placeCentredAt(current, {inner * 0.85, inner * 0.7}, {box.midX(), box.midY()}, box);
    if (low.kind() == NodeKind::empty && high.kind() == NodeKind::empty) {
      placeCentredAt(label, {side * 0.4, ring * 3}, {box.midX(), box.maxY() - ring * 1.2}, box);
    } else {
      // The end labels stand in the ring's opening, each just inside its end of the ring, so
      // the marker resting on an end never covers its number.
      const double radius = side / 2 - ring / 2;
      const double reach = ring / 2 + kCircularGaugeMarkerOverhang + 1;
      const double endX = radius * std::cos(kCircularGaugeRingStart);
      const double endY = box.midY() + radius * std::sin(kCircularGaugeRingStart);
      const double room = std::max(0.0, -endX - reach);
      const Proposal offer{room, side * 0.25};
      const ui::Size lowSize = sizeThatFits(low, offer), highSize = sizeThatFits(high, offer);
      place(low, ui::Rect::make(box.midX() + endX + reach, endY - lowSize.height / 2, lowSize.width,
                                lowSize.height));
      place(high, ui::Rect::make(box.midX() - endX - reach - highSize.width,
                                 endY - highSize.height / 2, highSize.width, highSize.height));
    }
    return;
  }
  const ui::Size labelSize = sizeThatFits(label, {}), currentSize = sizeThatFits(current, {});
  const double top = std::max(labelSize.height, currentSize.height);
  place(label, ui::Rect::make(frame.x(), frame.y(), labelSize.width, labelSize.height));
  place(current, ui::Rect::make(frame.maxX() - currentSize.width, frame.y(), currentSize.width,
                                currentSize.height));
  const double barTop = frame.y() + top + (top > 0 ? kLabelSpacing : 0);
  const ui::Rect barRow = ui::Rect::make(frame.x(), barTop, frame.width(), frame.maxY() - barTop);
  placeAligned(low, {}, Alignment::leading, barRow);
  placeAligned(high, {}, Alignment::trailing, barRow);
}

void LayoutEngine::place(ResolvedNode& node, ui::Rect frame) {
  node.frame = frame;
  node.laidOut = true;
  switch (node.kind()) {
    case NodeKind::text:
      textSize(node, {frame.width(), frame.height()}, &node.drawnLines);
      break;
    case NodeKind::hStack:
    case NodeKind::lazyHStack:
    case NodeKind::label: {
      const auto list = items(node);
      placeStack(Axis::horizontal, list, spacings(node, list), node.data.alignment, frame,
                 node.kind() == NodeKind::lazyHStack);
      break;
    }
    case NodeKind::vStack: {
      const auto list = items(node);
      placeStack(Axis::vertical, list, spacings(node, list), node.data.alignment, frame);
      break;
    }
    case NodeKind::zStack:
      placeZStack(items(node), node.data.alignment, frame);
      break;
    case NodeKind::group:
    case NodeKind::custom: {
      const auto list = items(node);
      if (list.size() == 1) {
        place(*list.front().node, frame);
      } else {
        placeStack(Axis::vertical, list, spacings(node, list), Alignment::center, frame);
      }
      break;
    }
    case NodeKind::gauge:
      placeGauge(node, frame);
      break;
    case NodeKind::frame:
    case NodeKind::flexibleFrame: {
      Proposal childProposal;
      frameSize(node, {frame.width(), frame.height()}, &childProposal);
      placeAligned(*node.children.front(), childProposal, node.data.frame.alignment, frame);
      break;
    }
    case NodeKind::padding: {
      const ui::EdgeInsets& e = node.data.insets;
      ResolvedNode& child = *node.children.front();
      const ui::Size s = sizeThatFits(child, {shrunk(frame.width(), e.left + e.right),
                                              shrunk(frame.height(), e.top + e.bottom)});
      place(child, ui::Rect::make(frame.x() + e.left, frame.y() + e.top, s.width, s.height));
      break;
    }
    case NodeKind::background:
      place(*node.children[0], frame);
      placeAligned(*node.children[1], {frame.width(), frame.height()}, node.data.alignment, frame);
      break;
    case NodeKind::containerBackground:
    case NodeKind::gesture:
      place(*node.children.front(), frame);
      break;
    case NodeKind::chart:
      placeChart(*this, node, frame);
      break;
    default:
      break;
  }
}

void LayoutEngine::settleTransparentFrames(ResolvedNode& node) {
  for (auto& child : node.children) settleTransparentFrames(*child);
  if (!isTransparent(node.kind()) || node.laidOut) return;
  // A group or custom view whose children joined a stack covers what they cover.
  for (const auto& child : node.children) {
    if (!child->laidOut) continue;
    if (!node.laidOut) {
      node.frame = child->frame;
      node.laidOut = true;
      continue;
    }
    const double x = std::min(node.frame.minX(), child->frame.minX());
    const double y = std::min(node.frame.minY(), child->frame.minY());
    node.frame = ui::Rect::make(x, y, std::max(node.frame.maxX(), child->frame.maxX()) - x,
                                std::max(node.frame.maxY(), child->frame.maxY()) - y);
  }
}

}  // namespace corvane::widgets

#include "platform/widgets/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/Text.h"

namespace corvane::widgets {

namespace {

// Adds what `node` gives a stack around it to `out`.
void addItems(ResolvedNode& node, std::vector<LayoutEngine::Item>& out) {
  switch (node.type->inStack()) {
    case NodeType::InStack::nothing:
      return;
    case NodeType::InStack::children:
      for (auto& child : node.children) addItems(*child, out);
      return;
    case NodeType::InStack::item:
    case NodeType::InStack::spacer:
      out.push_back({&node, node.type->inStack() == NodeType::InStack::spacer});
      return;
  }
}

// Groups and custom views have no layout of their own: their children join their parent's.
bool isTransparent(const ResolvedNode& node) {
  return node.type->inStack() == NodeType::InStack::children;
}

ui::Size sanitized(ui::Size size) {
  auto clean = [](double v) { return std::isnan(v) || v < 0 ? 0.0 : v; };
  return {clean(size.width), clean(size.height)};
}

}  // namespace

void LayoutEngine::layout(ResolvedNode& root, ui::Rect bounds) {
  auto reset = [](auto& self, ResolvedNode& node) -> void {
    node.sizeCache.clear();
    node.laidOut = false;
    node.frame = {};
    node.drawnLines = 0;
    node.shrunkFont.reset();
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
  const ui::Size size = sanitized(node.type->sizeThatFits(node, proposal, *this));
  node.sizeCache.emplace_back(proposal, size);
  return size;
}

std::vector<LayoutEngine::Item> LayoutEngine::items(const std::vector<ResolvedNode*>& children) {
  std::vector<Item> out;
  for (ResolvedNode* child : children) addItems(*child, out);
  return out;
}

std::vector<LayoutEngine::Item> LayoutEngine::items(ResolvedNode& container) {
  std::vector<Item> out;
  for (auto& child : container.children) addItems(*child, out);
  return out;
}

std::vector<double> LayoutEngine::spacings(const std::vector<Item>& list, double spacing) {
  std::vector<double> out(list.size(), 0.0);
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (!list[i - 1].spacer && !list[i].spacer) out[i] = spacing;
  }
  return out;
}

double LayoutEngine::stackSpacing(const ResolvedNode& stack) {
  const std::optional<double>& length = stack.data.length;
  return length && std::isfinite(*length) ? *length : kDefaultSpacing;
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
  std::optional<double> room = along;
  if (!along || lazy) {
    for (std::size_t i = 0; i < n; ++i) sizes[i] = itemSize(list[i], axis, offer(std::nullopt));
    // A lazy row gives its children their ideal widths, and may run into the margin around
    // it; once it would run further than that, it shares the width it is offered and that
    // margin as any stack shares its width, so that a long text is cut instead of running out
    // of its widget over its neighbours, while what is shrunk or cut has all the room the
    // margin gives. (A lazy column keeps its children's heights: negative paddings pull its
    // rows together.)
    double total = std::accumulate(spacing.begin(), spacing.end(), 0.0);
    for (const ui::Size& s : sizes) total += lengthOf(s);
    if (!horizontal || !along || !std::isfinite(*along) || total <= *along + kDefaultPadding) {
      return sizes;
    }
    room = *along + kDefaultPadding / 2;
  }

  // Content first: numbers (which are drawn smaller rather than cut) offered all that the
  // others' minimums leave, then the rest, the least flexible first, each offered an equal
  // share of what the other content has not taken and the greedy children (spacers, and
  // whatever grows without end) do not need as their minimum. The greedy ones then get what
  // their own content needs (below), and share what is left. No child is ever offered so much
  // that a later one would get less than its minimum.
  std::vector<double> minimum(n), flexibility(n);
  std::vector<bool> greedy(n), number(n);
  for (std::size_t i = 0; i < n; ++i) {
    minimum[i] = lengthOf(itemSize(list[i], axis, offer(0.0)));
    const double maximum = lengthOf(itemSize(list[i], axis, offer(infinity)));
    greedy[i] = list[i].spacer || std::isinf(maximum);
    number[i] = !list[i].spacer && isNumberText(*list[i].node);
    flexibility[i] = greedy[i] ? infinity : maximum - minimum[i];
    if (std::isnan(flexibility[i])) flexibility[i] = infinity;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (greedy[a] != greedy[b]) return !greedy[a];
    if (number[a] != number[b]) return static_cast<bool>(number[a]);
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

  double remaining = std::max(0.0, *room - std::accumulate(spacing.begin(), spacing.end(), 0.0));
  for (std::size_t k = 0; k < contentCount; ++k) {
    const std::size_t i = order[k];
    const double share =
        number[i] ? infinity : (remaining - greedyMinimum) / static_cast<double>(contentCount - k);
    double length = std::min(share, remaining - laterMinimum[k + 1]);
    if (!(length > 0)) length = 0;
    sizes[i] = itemSize(list[i], axis, offer(length));
    remaining = std::max(0.0, remaining - lengthOf(sizes[i]));
  }

  // The greedy ones share what is left equally, except that none is cut to make room for
  // another's space: one whose content needs more than its share at its ideal size (a column
  // of readings beside a column of spacers) gets what it needs, as far as that goes round, and
  // the others share the rest. When even the needs do not go round, the smallest are met first
  // and the others get equal shares of what remains.
  const std::vector<std::size_t> greedyOrder(order.begin() + contentCount, order.end());
  if (greedyOrder.empty()) return sizes;
  std::vector<double> need(n, 0.0), given(n, 0.0);
  double totalNeed = 0;
  for (std::size_t i : greedyOrder) {
    const double ideal = lengthOf(itemSize(list[i], axis, offer(std::nullopt)));
    need[i] = std::isfinite(ideal) ? std::max(minimum[i], ideal) : minimum[i];
    totalNeed += need[i];
  }
  const bool needsGoRound = totalNeed <= remaining;
  std::vector<std::size_t> byNeed = greedyOrder;
  std::stable_sort(byNeed.begin(), byNeed.end(), [&](std::size_t a, std::size_t b) {
    return needsGoRound ? need[a] > need[b] : need[a] < need[b];
  });
  double left = remaining;
  for (std::size_t k = 0; k < byNeed.size(); ++k) {
    const std::size_t i = byNeed[k];
    const double share = left / static_cast<double>(byNeed.size() - k);
    // Going round, the largest needs come first and take more than a share; short, the
    // smallest come first and take less.
    given[i] = std::max(0.0, needsGoRound ? std::max(need[i], share) : std::min(need[i], share));
    left -= given[i];
  }
  for (std::size_t i : greedyOrder) sizes[i] = itemSize(list[i], axis, offer(given[i]));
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

void LayoutEngine::place(ResolvedNode& node, ui::Rect frame) {
  node.frame = frame;
  node.laidOut = true;
  node.type->place(node, frame, *this);
}

void LayoutEngine::settleTransparentFrames(ResolvedNode& node) {
  for (auto& child : node.children) settleTransparentFrames(*child);
  if (!isTransparent(node) || node.laidOut) return;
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

ui::Rect centredIn(ui::Rect frame, ui::Size size) {
  return ui::Rect::make(frame.x() + (frame.width() - size.width) / 2,
                        frame.y() + (frame.height() - size.height) / 2, size.width, size.height);
}

}  // namespace corvane::widgets

/*
 * Implements layer drawing, the sublayer tree and keyed animations. A plain layer fills its frame
 * with its background colour; a gradient layer either hands its colours to the painter as a smooth
 * gradient or builds hard-edged band stops with colorAt. Each sublayer operation keeps the
 * parent's owning vector and the child's weak superlayer link in step, so a layer has at most one
 * parent. Animations sit in a map by key, and lookups hide finished, removed-on-completion entries
 * without erasing them.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<Layer> Layer::make() {
  return std::make_shared<Layer>();
}

std::shared_ptr<GradientLayer> GradientLayer::make() {
  return std::make_shared<GradientLayer>();
}

void Layer::drawContent(Painter& painter) const {
  if (backgroundColor) painter.fillRect(frame, *backgroundColor, cornerRadius);
}

namespace {

// Where colour `i` of `n` lies along the gradient: at its location, else spread evenly.
double stopAt(const std::vector<double>& locations, std::size_t i, std::size_t n) {
  // An explicit location wins. Otherwise stops are spread evenly: with n = 3, i = 1 gives 0.5. A
  // lone colour sits at 0.
  if (i < locations.size()) return locations[i];
  return n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
}

// The gradient's colour at `t` (0...1).
Color colorAt(const std::vector<Color>& colors, const std::vector<double>& locations, double t) {
  const std::size_t n = colors.size();
  // At or before the first stop the first colour holds. For each pair of stops around t, the
  // colours are blended linearly: red to blue with no locations at t = 0.25 gives f = 0.25.
  if (t <= stopAt(locations, 0, n)) return colors.front();
  for (std::size_t i = 1; i < n; ++i) {
    const double from = stopAt(locations, i - 1, n), to = stopAt(locations, i, n);
    if (t > to) continue;
    // Two stops at the same place give f = 1, so the later colour takes over at once and the
    // division never sees a zero span.
    const double f = to > from ? (t - from) / (to - from) : 1.0;
    const Color& a = colors[i - 1];
    const Color& b = colors[i];
    return Color::rgba(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                       a.a + (b.a - a.a) * f);
  }
  // t lies beyond the last stop.
  return colors.back();
}

}  // namespace

void GradientLayer::drawContent(Painter& painter) const {
  // colorAt reads colors.front(), so an empty list must not reach it.
  if (colors.empty()) {
    Layer::drawContent(painter);
    return;
  }
  if (bands <= 0) {
    painter.fillLinearGradient(frame, colors, locations, startPoint, endPoint, cornerRadius);
    return;
  }
  // Each band in the colour at its middle, its edges hard: two stops at each edge.
  std::vector<Color> banded;
  std::vector<double> edges;
  // For example, bands = 2 gives colours at t = 0.25 and 0.75 with stops at 0, 0.5, 0.5 and 1. The
  // two stops at 0.5 make the step between bands sharp.
  for (int band = 0; band < bands; ++band) {
    const Color c = colorAt(colors, locations, (band + 0.5) / bands);
    banded.insert(banded.end(), {c, c});
    edges.insert(edges.end(),
                 {static_cast<double>(band) / bands, static_cast<double>(band + 1) / bands});
  }
  painter.fillLinearGradient(frame, banded, edges, startPoint, endPoint, cornerRadius);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  // A layer cannot be its own sublayer. A null layer is ignored.
  if (!layer || layer.get() == this) return;
  // The layer is detached from any current parent first, including this one, so it appears only
  // once. The index is then clamped to the new size.
  layer->removeFromSuperlayer();
  layer->superlayer_ = weak_from_this();
  sublayers_.insert(
      sublayers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())),
      std::move(layer));
}

void Layer::removeFromSuperlayer() {
  auto parent = superlayer_.lock();
  superlayer_.reset();
  if (!parent) return;
  auto& siblings = parent->sublayers_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& l) { return l.get() == this; });
  // Keep this layer alive until the erase is done; the parent may hold the last reference.
  if (it != siblings.end()) {
    auto keep = *it;
    siblings.erase(it);
  }
}

void Layer::add(std::shared_ptr<Animation> animation, const std::string& key) {
  if (!animation) return;
  // Only a zero beginTime is stamped. Any other value is kept as given.
  if (animation->beginTime == 0) animation->beginTime = foundation::MainLoop::main().now();
  // Transaction is told when the animation's active time ends.
  Transaction::noteAnimation(animation->beginTime + animation->activeDuration());
  // Only an empty key gets a generated one. The per-layer counter is incremented before use, so
  // the first is "__anonymous1". A given key replaces any animation stored under it.
  const std::string k = key.empty() ? "__anonymous" + std::to_string(++anonymousKeys_) : key;
  animations_[k] = std::move(animation);
}

void Layer::removeAnimation(const std::string& key) {
  animations_.erase(key);
}

void Layer::removeAllAnimations() {
  animations_.clear();
}

std::shared_ptr<Animation> Layer::animation(const std::string& key) const {
  auto it = animations_.find(key);
  if (it == animations_.end()) return nullptr;
  const auto& a = it->second;
  // The finished animation stays in the map. It is only reported as absent, and removeAnimation or
  // removeAllAnimations drop it for good.
  if (a->removedOnCompletion && a->isFinished(foundation::MainLoop::main().now())) return nullptr;
  return a;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, a] : animations_) {
    // Keys are filtered through animation(), so hidden finished entries are left out. The keys
    // come back in map order, which is sorted by key.
    if (animation(key)) keys.push_back(key);
  }
  return keys;
}

}  // namespace corvane::ui

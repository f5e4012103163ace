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

void GradientLayer::drawContent(Painter& painter) const {
  if (colors.empty()) {
    Layer::drawContent(painter);
    return;
  }
  painter.fillLinearGradient(frame, colors, locations, startPoint, endPoint, cornerRadius);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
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
  if (animation->beginTime == 0) animation->beginTime = foundation::MainLoop::main().now();
  Transaction::noteAnimation(animation->beginTime + animation->activeDuration());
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
  if (a->removedOnCompletion && a->isFinished(foundation::MainLoop::main().now())) return nullptr;
  return a;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, a] : animations_) {
    if (animation(key)) keys.push_back(key);
  }
  return keys;
}

}  // namespace corvane::ui

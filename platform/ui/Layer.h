#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace corvane::ui {

class Painter;

// The drawn side of a view: fill, corners, border, a transform, sublayers and keyed
// animations. A view owns its layer; a layer owns its sublayers; the superlayer is weak.
// Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> make();
  virtual ~Layer() = default;

  Rect frame;
  std::optional<Color> backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  bool masksToBounds = false;
  double opacity = 1;
  AffineTransform transform;
  bool hidden = false;

  // Draws the layer's own content in its frame (the superlayer's coordinates) with its corners
  // rounded: the background colour by default. The renderer adds clipping, sublayers, border
  // and opacity.
  virtual void drawContent(Painter& painter) const;

  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
  void removeFromSuperlayer();
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

  // Adds `animation` under `key`, replacing any animation under the same key. An empty key
  // gets a fresh unique one. A zero beginTime is stamped with the main loop's clock.
  void add(std::shared_ptr<Animation> animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  // The animation under `key`; finished animations that are removed on completion count as
  // gone.
  std::shared_ptr<Animation> animation(const std::string& key) const;
  std::vector<std::string> animationKeys() const;

 private:
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::weak_ptr<Layer> superlayer_;
  std::map<std::string, std::shared_ptr<Animation>> animations_;
  std::uint64_t anonymousKeys_ = 0;
};

// A layer filled with a linear gradient. Points are in the unit square of the layer's bounds
// ((0, 0) top-left); `locations` (0...1, one per colour) spread the colours evenly when empty.
class GradientLayer : public Layer {
 public:
  static std::shared_ptr<GradientLayer> make();

  // The gradient; the background colour when there are no colours.
  void drawContent(Painter& painter) const override;

  std::vector<Color> colors;
  std::vector<double> locations;
  Point startPoint{0.5, 0};
  Point endPoint{0.5, 1};
  // 0: the colours blend smoothly. Otherwise the gradient is drawn as that many flat bands of
  // even width, each in the gradient's colour at its middle.
  int bands = 0;
};

}  // namespace corvane::ui

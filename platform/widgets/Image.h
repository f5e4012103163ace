#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// How a picture is painted: in its own colours, or as a template (its shape in the foreground
// colour, as a single-colour sign that follows the text beside it).
enum class ImageRenderingMode { original, template_ };

// A picture: a bundle image by name, a system symbol by name (SymbolCatalog), or a platform
// image made elsewhere. A bundle image or platform image shows at its own size unless it is
// resizable, when it stretches to whatever size it is given (pixel art stays crisp: it is
// scaled without smoothing). A symbol takes the size its font gives it. A name with no
// picture behind it, or a null platform image, draws nothing; a resizable one still fills its
// frame with nothing, so the layout keeps its place.
class Image : public View {
 public:
  explicit Image(std::string name);
  static Image systemName(std::string name);
  static Image platformImage(std::shared_ptr<const ui::Image> image);

  Image resizable() const;
  Image renderingMode(ImageRenderingMode mode) const;

 private:
  explicit Image(View view) : View(std::move(view)) {}
};

// Bundle and platform images as nodes: their own size, or what they are offered when
// resizable.
class ImageType final : public NodeType {
 public:
  ImageType() : NodeType(NodeKind::image) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

// Symbols as nodes: a square as large as their font makes it (none for an unknown name).
class SymbolType final : public NodeType {
 public:
  SymbolType() : NodeType(NodeKind::symbol) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

}  // namespace corvane::widgets

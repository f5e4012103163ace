/*
 * Builds image and symbol views whose node data carries the name, then sizes and paints them.
 * Images use the platform image they hold or look up a bundle picture by name. Symbols get their
 * picture and their square side from SymbolCatalog by the font size.
 */
#include "platform/widgets/Image.h"

#include "platform/widgets/SymbolCatalog.h"

namespace corvane::widgets {

namespace {

NodeData imageData(NodeKind kind, std::string name) {
  NodeData data;
  data.kind = kind;
  data.string = std::move(name);
  return data;
}

std::shared_ptr<const ui::Image> pictureOf(const ResolvedNode& node) {
  // A platform image uses the pointer it holds, even a null one; any other image looks its name up
  // again each time it is sized or painted.
  return node.data.platformImage ? node.data.image : ui::Image::named(node.data.string);
}

}  // namespace

Image::Image(std::string name) : View(make(imageData(NodeKind::image, std::move(name)))) {}

Image Image::systemName(std::string name) {
  return Image(make(imageData(NodeKind::symbol, std::move(name))));
}

Image Image::platformImage(std::shared_ptr<const ui::Image> image) {
  // The platform image's own name fills the string, so imageName and findImage see it; a null
  // image gets an empty name.
  NodeData data = imageData(NodeKind::image, image ? image->name() : std::string());
  data.platformImage = true;
  data.image = std::move(image);
  return Image(make(std::move(data)));
}

Image Image::resizable() const {
  // The modifier copies the node's data and makes a new node, so the receiver is left unchanged.
  NodeData data = node().data;
  data.resizable = true;
  return Image(make(std::move(data)));
}

Image Image::renderingMode(ImageRenderingMode mode) const {
  NodeData data = node().data;
  data.templateImage = mode == ImageRenderingMode::template_;
  return Image(make(std::move(data)));
}

ui::Size ImageType::sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine&) const {
  const auto picture = pictureOf(node);
  const ui::Size natural = picture ? picture->size() : ui::Size{};
  if (!node.data.resizable) return natural;
  // Each axis without a proposal keeps the natural size: a 32x16 picture offered only width 100
  // becomes 100x16.
  return {proposal.width.value_or(natural.width), proposal.height.value_or(natural.height)};
}

void ImageType::paint(const ResolvedNode& node, NodePainter& painter) const {
  painter.picture(node, pictureOf(node), node.data.templateImage);
}

ui::Size SymbolType::sizeThatFits(ResolvedNode& node, Proposal, LayoutEngine&) const {
  if (!SymbolCatalog::contains(node.data.string)) return {};
  const double side = SymbolCatalog::side(node.font.size());
  return {side, side};
}

void SymbolType::paint(const ResolvedNode& node, NodePainter& painter) const {
  painter.picture(node, SymbolCatalog::image(node.data.string), node.data.templateImage);
}

}  // namespace corvane::widgets

#include "platform/widgets/Image.h"

namespace corvane::widgets {

namespace {

NodeData imageData(NodeKind kind, std::string name) {
  NodeData data;
  data.kind = kind;
  data.string = std::move(name);
  return data;
}

}  // namespace

Image::Image(std::string name) : View(make(imageData(NodeKind::image, std::move(name)))) {}

Image Image::systemName(std::string name) {
  return Image(make(imageData(NodeKind::symbol, std::move(name))));
}

Image Image::platformImage(std::shared_ptr<const ui::Image> image) {
  NodeData data = imageData(NodeKind::image, image ? image->name() : std::string());
  data.platformImage = true;
  data.image = std::move(image);
  return Image(make(std::move(data)));
}

Image Image::resizable() const {
  NodeData data = node().data;
  data.resizable = true;
  return Image(make(std::move(data)));
}

Image Image::renderingMode(ImageRenderingMode mode) const {
  NodeData data = node().data;
  data.templateImage = mode == ImageRenderingMode::template_;
  return Image(make(std::move(data)));
}

}  // namespace corvane::widgets

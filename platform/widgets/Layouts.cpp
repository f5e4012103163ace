#include "platform/widgets/Layouts.h"

namespace corvane::widgets {

namespace {

NodeData stackData(NodeKind kind, Alignment alignment, std::optional<double> spacing) {
  NodeData data;
  data.kind = kind;
  data.alignment = alignment;
  data.length = spacing;
  return data;
}

Alignment vertical(VerticalAlignment v) {
  return {HorizontalAlignment::center, v};
}

Alignment horizontal(HorizontalAlignment h) {
  return {h, VerticalAlignment::center};
}

View readerView(NodeKind kind, std::string typeName, std::function<View(const Environment&)> body) {
  auto node = std::make_shared<Node>();
  node->data.kind = kind;
  node->data.string = std::move(typeName);
  node->body = std::move(body);
  return View(std::move(node));
}

}  // namespace

HStack::HStack(std::vector<View> children)
    : HStack(VerticalAlignment::center, std::nullopt, std::move(children)) {}
HStack::HStack(VerticalAlignment alignment, std::vector<View> children)
    : HStack(alignment, std::nullopt, std::move(children)) {}
HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(make(stackData(NodeKind::hStack, vertical(alignment), spacing), std::move(children))) {}

LazyHStack::LazyHStack(std::vector<View> children)
    : LazyHStack(VerticalAlignment::center, std::nullopt, std::move(children)) {}
LazyHStack::LazyHStack(VerticalAlignment alignment, std::vector<View> children)
    : LazyHStack(alignment, std::nullopt, std::move(children)) {}
LazyHStack::LazyHStack(VerticalAlignment alignment, std::optional<double> spacing,
                       std::vector<View> children)
    : View(make(stackData(NodeKind::lazyHStack, vertical(alignment), spacing),
                std::move(children))) {}

VStack::VStack(std::vector<View> children)
    : VStack(HorizontalAlignment::center, std::nullopt, std::move(children)) {}
VStack::VStack(HorizontalAlignment alignment, std::vector<View> children)
    : VStack(alignment, std::nullopt, std::move(children)) {}
VStack::VStack(HorizontalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(make(stackData(NodeKind::vStack, horizontal(alignment), spacing), std::move(children))) {
}

ZStack::ZStack(std::vector<View> children) : ZStack(Alignment::center, std::move(children)) {}
ZStack::ZStack(Alignment alignment, std::vector<View> children)
    : View(make(stackData(NodeKind::zStack, alignment, std::nullopt), std::move(children))) {}

Group::Group(std::vector<View> children)
    : View(make(stackData(NodeKind::group, Alignment::center, std::nullopt), std::move(children))) {
}

Spacer::Spacer() : View(make(stackData(NodeKind::spacer, Alignment::center, std::nullopt))) {}
Spacer::Spacer(double minLength)
    : View(make(stackData(NodeKind::spacer, Alignment::center, minLength))) {}

EmptyView::EmptyView() : View() {}

EnvironmentReader::EnvironmentReader(std::function<View(const Environment&)> body)
    : View(readerView(NodeKind::environmentReader, {}, std::move(body))) {}

CustomView::CustomView(std::string typeName, std::function<View(const Environment&)> body)
    : View(readerView(NodeKind::custom, std::move(typeName), std::move(body))) {}

}  // namespace corvane::widgets

#include "platform/widgets/Label.h"

namespace corvane::widgets {

namespace {

NodeData kindOnly(NodeKind kind) {
  NodeData data;
  data.kind = kind;
  return data;
}

}  // namespace

Label::Label(View title, View icon)
    : View(make(kindOnly(NodeKind::label), {std::move(title), std::move(icon)})) {}

AccessoryWidgetBackground::AccessoryWidgetBackground()
    : View(make(kindOnly(NodeKind::accessoryWidgetBackground))) {}

}  // namespace corvane::widgets

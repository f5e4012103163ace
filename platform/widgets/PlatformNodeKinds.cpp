/*
 * Fills the NodeTypes registry with the platform's node kinds, building one default-constructed
 * instance of each type through `add<T>()`. `add` replaces any type already held for a kind. If
 * two of these types report the same kind, the later line wins.
 */
#include "platform/widgets/PlatformNodeKinds.h"

#include "platform/widgets/Chart.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/Gesture.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Modifiers.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/Shapes.h"
#include "platform/widgets/Text.h"

namespace corvane::widgets {

// Each type is stateless and shared by every tree, so one instance per kind is enough. Calling
// this again only swaps in equal instances.
void addPlatformNodeKinds() {
  NodeTypes::add<EmptyViewType>();
  NodeTypes::add<TextType>();
  NodeTypes::add<ImageType>();
  NodeTypes::add<SymbolType>();
  NodeTypes::add<ColorType>();
  NodeTypes::add<RoundedRectangleType>();
  NodeTypes::add<SpacerType>();
  NodeTypes::add<HStackType>();
  NodeTypes::add<LazyHStackType>();
  NodeTypes::add<VStackType>();
  NodeTypes::add<ZStackType>();
  NodeTypes::add<GroupType>();
  NodeTypes::add<CustomViewType>();
  NodeTypes::add<EnvironmentReaderType>();
  NodeTypes::add<LabelType>();
  NodeTypes::add<AccessoryWidgetBackgroundType>();
  NodeTypes::add<GaugeType>();
  NodeTypes::add<ChartType>();
  NodeTypes::add<GestureType>();
  NodeTypes::add<FrameType>();
  NodeTypes::add<FlexibleFrameType>();
  NodeTypes::add<PaddingType>();
  NodeTypes::add<BackgroundType>();
  NodeTypes::add<ContainerBackgroundType>();
  NodeTypes::add<EnvironmentModifierType>();
}

}  // namespace corvane::widgets

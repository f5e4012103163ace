// A kind of node defined outside the platform: one type and one registration make it resolve,
// lay out inside a stack, show in the inspector and draw.

#include "platform/widgets/NodeType.h"

#include <gtest/gtest.h>

#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/Layouts.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

constexpr NodeKind kBadge{"Badge"};

// A square tile of one colour with its content centred on it at the content's own size: as
// large as the shorter side it is offered (24 points where it is offered nothing).
class Badge : public View {
 public:
  Badge(ui::Color fill, View content) : View(make(data(fill), {std::move(content)})) {}

 private:
  static NodeData data(ui::Color fill) {
    NodeData data;
    data.kind = kBadge;
    data.color = fill;
    return data;
  }
};

class BadgeType final : public NodeType {
 public:
  BadgeType() : NodeType(kBadge) {}

  ui::Size sizeThatFits(ResolvedNode&, Proposal proposal, LayoutEngine&) const override {
    const double side = std::min(proposal.width.value_or(24), proposal.height.value_or(24));
    return {side, side};
  }
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override {
    engine.placeAligned(*node.children.front(), {}, Alignment::center, frame);
  }
  void paint(const ResolvedNode& node, NodePainter& painter) const override {
    painter.fillRect(node, node.data.color);
    NodeType::paint(node, painter);
  }
};

class NodeTypeTest : public ::testing::Test {
 protected:
  void SetUp() override { NodeTypes::add<BadgeType>(); }

  corvane::testing::TestEnvironment env;
  const Environment environment = Environment::forFamily(WidgetFamily::systemSmall);
  // In a row of 100 × 40 the badge takes the height; the spacer takes the rest.
  const View row =
      HStack({Badge(ui::Color::rgba8(0xff, 0, 0), View(ui::Color::white()).frame(8, 8)), Spacer()});
};

TEST_F(NodeTypeTest, aKindDefinedElsewhereLaysOutInAStackAndShowsInTheInspector) {
  const Inspector inspector(row, environment, render::WidgetRenderer::textMeasurer(),
                            ui::Rect::make(0, 0, 100, 40));
  const auto badge = inspector.find(kBadge);
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->typeName(), "Badge");
  EXPECT_EQ(badge->frame(), ui::Rect::make(0, 0, 40, 40));
  EXPECT_EQ(badge->child(0).frame(), ui::Rect::make(16, 16, 8, 8));
  // A spacer in a row has length along the row only.
  EXPECT_EQ(inspector.find(NodeKind::spacer)->frame(), ui::Rect::make(40, 20, 60, 0));
}

TEST_F(NodeTypeTest, aKindDefinedElsewhereDrawsItselfThenItsContent) {
  const render::Surface surface = render::WidgetRenderer().renderView(row, environment, {100, 40});
  EXPECT_EQ(surface.pixelRgba8(20, 20), 0xFFFFFFFFu);  // the content, on top
  EXPECT_EQ(surface.pixelRgba8(4, 36), 0xFF0000FFu);   // the tile around it
  EXPECT_EQ(surface.pixelRgba8(70, 20), 0x00000000u);  // the spacer draws nothing
}

TEST(NodeTypeDeathTest, aViewOfAKindNobodyRegisteredStopsTheProgramWhenResolved) {
  auto node = std::make_shared<Node>();
  node->data.kind = NodeKind{"Unregistered"};
  const View view(std::move(node));
  EXPECT_DEATH(ViewTree::resolve(view, Environment()), "no node type");
}

}  // namespace
}  // namespace corvane::widgets

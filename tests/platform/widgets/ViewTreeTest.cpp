// Resolving a view under an environment, and finding things in it.

#include "platform/widgets/ViewTree.h"

#include <gtest/gtest.h>

#include "platform/widgets/Gauge.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Text.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

const ui::Color kRed = ui::Color::red();
const ui::Color kWhite = ui::Color::white();

class ViewTreeTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env;
};

TEST_F(ViewTreeTest, inheritedValuesReachEveryDescendantAndInnerOnesWin) {
  const View view = Group({VStack({
                                      Text("white"),
                                      Text("red").foregroundColor(kRed),
                                      Text("faint").opacity(0.5),
                                      Text("accent").widgetAccentable(),
                                      Image::systemName("cloud.rain"),
                                  })
                               .opacity(0.6)})
                        .foregroundColor(kWhite)
                        .font(Font::custom("Minecraft", 15));
  // Resolved under a default environment; each inspected node carries its values after
  // inheritance.
  const Inspector inspector(view, {});
  EXPECT_EQ(inspector.findText("white")->foregroundColor(), kWhite);
  EXPECT_EQ(inspector.findText("red")->foregroundColor(), kRed);
  // The symbol image inherits the foreground colour too, not only the texts.
  EXPECT_EQ(inspector.findSymbol("cloud.rain")->foregroundColor(), kWhite);
  // Opacities multiply down the tree: the stack's 0.6 times the text's own 0.5 gives 0.3, and a
  // text without its own keeps 0.6.
  EXPECT_DOUBLE_EQ(inspector.findText("white")->opacity(), 0.6);
  EXPECT_DOUBLE_EQ(inspector.findText("faint")->opacity(), 0.3);
  EXPECT_TRUE(inspector.findText("accent")->isAccentable());
  EXPECT_FALSE(inspector.findText("white")->isAccentable());
  EXPECT_EQ(inspector.findText("red")->font(), Font::custom("Minecraft", 15));
  // No modifier is left in the resolved tree.
  EXPECT_TRUE(inspector.root().findAll(NodeKind::environmentModifier).empty());
}

TEST_F(ViewTreeTest, aTextsOwnFontWinsOverTheEnvironmentsFont) {
  const View view =
      VStack({Text("own").font(Font::custom("Zpix", 13)), Text("inherited"), Text("inline")})
          .font(Font::title());
  const Inspector inspector(view, {});
  EXPECT_EQ(inspector.findText("own")->font(), Font::custom("Zpix", 13));
  EXPECT_EQ(inspector.findText("inherited")->font(), Font::title());
  EXPECT_TRUE(inspector.findText("inherited")->font().isSystem());
  // Without any font: body, or the inline font (and one line) in an inline accessory.
  const Inspector plain(Text("x"), {});
  EXPECT_EQ(plain.root().font(), Font::body());
  const Inspector oneLine(Text("x"), Environment::forFamily(WidgetFamily::accessoryInline));
  EXPECT_EQ(oneLine.root().font(), Font::inlineAccessory());
  EXPECT_EQ(oneLine.root().lineLimit(), 1);
}

TEST_F(ViewTreeTest, readersAndCustomViewsBuildFromTheEnvironmentTheyAreResolvedIn) {
  // Picks red or clear from the container-background flag. With the flag set false below, the only
  // colour node is clear.
  auto background = [](const Environment& e) {
    return View(e.showsWidgetContainerBackground ? kRed : ui::Color::clear());
  };
  const View view = CustomView("Face", [&](const Environment& e) -> View {
    return ZStack({EnvironmentReader(background), Text(std::string(familyName(e.widgetFamily))),
                   Text(e.osVersion.text())});
  });
  Environment environment = Environment::forFamily(WidgetFamily::systemMedium);
  // Version 16.1.0 is shown as "16.1", with no trailing zero part.
  environment.osVersion = {16, 1, 0};
  environment.showsWidgetContainerBackground = false;
  const Inspector inspector(view, environment);
  EXPECT_EQ(inspector.findCustom("Face")->typeName(), "Face");
  EXPECT_TRUE(inspector.findText("systemMedium"));
  EXPECT_TRUE(inspector.findText("16.1"));
  EXPECT_EQ(inspector.find(NodeKind::color)->color(), ui::Color::clear());
  // A change of the environment below a view reaches what it holds.
  const Inspector changed(view.transformEnvironment([](Environment& e) {
    e.widgetFamily = WidgetFamily::accessoryCircular;
  }),
                          environment);
  EXPECT_TRUE(changed.findText("accessoryCircular"));
}

TEST_F(ViewTreeTest, localisedTextsFollowTheEnvironmentsLocale) {
  Environment chinese;
  chinese.locale = "zh-Hant";
  EXPECT_EQ(Inspector(Text::localized("Sunny"), chinese).root().text(), "晴天");
  // The node keeps the key that was looked up even though the text it shows is translated.
  EXPECT_EQ(Inspector(Text::localized("Sunny"), chinese).root().localizationKey(), "Sunny");
  EXPECT_EQ(Inspector(Text("Sunny"), chinese).root().text(), "Sunny");  // verbatim
  // A key without a translation shows itself.
  EXPECT_EQ(Inspector(Text::localized("Widget_LockScreen_DisplayName_3"), {}).root().text(),
            "Widget_LockScreen_DisplayName_3");
  // An integer goes into "%lld" and nowhere else.
  EXPECT_EQ(Inspector(Text::localized("%lld", -3), {}).root().text(), "-3");
}

TEST(IntegerArgumentTest, onlyTheIntegerPlaceholdersAreReplaced) {
  struct Case {
    const char* format;
    std::int64_t value;
    const char* shown;
  };
  // Traced: the positional "%1$lld" counts too, giving "-5°". Every "%lld" in "H:%lld L:%lld"
  // takes the same value. The most negative 64-bit value prints in full. In "%ll%lld%" only the
  // complete "%lld" is replaced, leaving "%ll" and the final "%" as text.
  const Case cases[] = {
      {"%lld", 23, "23"},
      {"%1$lld°", -5, "-5°"},
      {"H:%lld L:%lld", 7, "H:7 L:7"},
      {"%lld", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      // Anything else of a translation is text, never a format.
      {"%s %n %@ %d %x %%", 1, "%s %n %@ %d %x %%"},
      {"%ll%lld%", 4, "%ll4%"},
      {"", 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(substituteIntegerArgument(c.format, c.value), c.shown);
  }
}

TEST_F(ViewTreeTest, theInspectorFindsByKindTextFontPictureAndReadsGauges) {
  const View view = HStack({
      Label(Text("Light Rain").font(Font::custom("Minecraft", 24)),
            Image("031-rain").resizable().frame(18, 18)),
      Image::systemName("umbrella.percent.fill"),
      Gauge(42, 0, 500, {.currentValueLabel = Text("42")}),
      Image("no-such-picture"),
  });
  const Inspector inspector(view, {});
  EXPECT_EQ(inspector.root().typeName(), "HStack");
  // Texts are listed in tree order, including the gauge's current-value label; image names are not
  // texts.
  EXPECT_EQ(inspector.texts(), (std::vector<std::string>{"Light Rain", "42"}));
  EXPECT_EQ(inspector.root().findTexts(Font::custom("Minecraft", 24)).size(), 1u);
  const InspectedNode icon = *inspector.findImage("031-rain");
  EXPECT_TRUE(icon.isResizable());
  EXPECT_TRUE(icon.hasPicture());
  EXPECT_EQ(icon.ancestor(NodeKind::label)->typeName(), "Label");
  // The icon's `frame` modifier is its own node, so the icon's parent is the 18-point frame and
  // the Label sits further up.
  EXPECT_EQ(icon.parent()->kind(), NodeKind::frame);
  EXPECT_EQ(icon.parent()->frameSpec().width, 18);
  // A picture missing from the bundle still yields an image node; `hasPicture` tells the two
  // apart.
  EXPECT_FALSE(inspector.findImage("no-such-picture")->hasPicture());
  EXPECT_TRUE(inspector.findSymbol("umbrella.percent.fill")->hasPicture());
  const InspectedNode gauge = *inspector.find(NodeKind::gauge);
  // With a lower bound of 0, a value of 42 in 0..500 gives 42/500 = 0.084.
  EXPECT_DOUBLE_EQ(gauge.gauge().fraction, 42.0 / 500);
  EXPECT_EQ(gauge.gaugeCurrentValueLabel().text(), "42");
  // No plain label was given, so that slot resolves to an empty node.
  EXPECT_EQ(gauge.gaugeLabel().kind(), NodeKind::empty);
}

}  // namespace
}  // namespace corvane::widgets

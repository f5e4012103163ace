/*
 * Tests that scene text, which is JSON that may hold comments, is parsed and then instantiated
 * against a theme and screen metrics into a root view, its outlets in file order and its named
 * actions, and that SceneConnections binds those to a controller. The fixture parses kTheme before
 * each test and pins the localisation, because keyed text depends on it. The build and failure
 * helpers run the same two steps, parse and then instantiate, and report errors differently. Kinds
 * and properties added through ViewKinds are checked beside the built-in Label, Button and Slider.
 * The metric arithmetic is also checked on its own through SceneMetrics.
 */
#include "platform/ui/Scene.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/SceneValue.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewKinds.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

// Colours are hex strings with an optional alpha byte, so "paper" is white at alpha 0x80, which is
// 128. Bands and styles name colours rather than repeat them, and "border" pairs a width with a
// colour name.
constexpr const char* kTheme = R"({
  // A palette of three, a band of two, two styles.
  "colors": {"ink": "#102030", "paper": "#ffffff80", "edge": "#ff0000"},
  "bands": {"sky": ["ink", "paper"]},
  "styles": {
    "card": {"background": "paper", "cornerRadius": 4, "border": [2, "edge"]},
    "loud": {"textColor": "edge", "alignment": "center"}
  }
})";

// Drawn for a 100 x 200 screen.
constexpr const char* kScene = R"(// A scene that uses every kind of entry.
{
  "size": [100, 200],
  "defaults": {"Label": {"textColor": "ink", "alignment": "left", "lines": 2}},
  "views": [
    {"outlet": "backdrop", "frame": "fill", "bands": "sky"},
    /* Style over defaults, own keys over style. */
    {"kind": "Label", "outlet": "title", "frame": [10, 10, 80, 20], "style": "loud",
     "alignment": "right", "font": ["system", 16], "textKey": "12 Hours Forecast"},
    {"kind": "Button", "outlet": "ok", "frame": [10, 40, 40, 40], "style": "card",
     "imageScale": 1, "image": "031-sun", "actions": {"touchUpInside": "actionOk"}},
    {"outlet": "tile", "iconFrame": [50, 40, 32], "pad": {"dy": 10},
     "actions": {"tap": "actionTile"}},
    {"kind": "Label", "outlet": "note", "frame": [10, 100, 80, 30], "pad": {"height": 20},
     "text": "// not a comment"},
    {"repeat": {"count": 5, "first": 3, "columns": 2, "step": [40, 20]}, "views": [
      {"frame": [0, 140, 40, 20], "background": "ink", "every": 2},
      {"kind": "Label", "outlet": "cell{n}", "frame": [0, 140, 40, 20], "text": "#{n}"}
    ]}
  ]
})";

class SceneTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE ends SetUp when the theme fails to parse, so every test fails at once instead of
  // building against an empty theme. The en-US localisation makes kScene's textKey read in English
  // unless a test switches it before building.
  void SetUp() override {
    auto parsedTheme = SceneTheme::parse(kTheme);
    ASSERT_TRUE(parsedTheme.ok()) << parsedTheme.error().message;
    theme = *parsedTheme;
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  }
  // Resetting to nullopt after each test keeps one test's localisation out of the next.
  void TearDown() override { foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt); }

  // Returns an empty SceneInstance when either step fails, after recording the error as a
  // non-fatal failure. A later ASSERT on root or outlet then fails cleanly instead of crashing.
  SceneInstance build(const char* text, const SceneMetrics& metrics) {
    auto scene = Scene::parse(text, "Fixture");
    EXPECT_TRUE(scene.ok()) << scene.error().message;
    if (!scene) return {};
    auto built = scene->instantiate(theme, metrics);
    EXPECT_TRUE(built.ok()) << built.error().message;
    return built ? *built : SceneInstance{};
  }
  // The error of building a scene of `views` (a JSON list) on the phone.
  std::string failure(const std::string& views) {
    // The list is wrapped in a document that has only a size, so any error must come from the
    // views. Parse and instantiate errors both come back as message text, and "built" marks
    // success, which no expected message contains.
    auto scene = Scene::parse(R"({"size": [100, 200], "views": )" + views + "}", "Fixture");
    if (!scene) return scene.error().message;
    auto built = scene->instantiate(theme, phone);
    return built ? std::string("built") : built.error().message;
  }
  // Searches the outlets in build order. An unknown name records a failure and yields a fresh
  // empty View, so chained calls fail their expectations instead of dereferencing null.
  static std::shared_ptr<View> outlet(const SceneInstance& scene, std::string_view name) {
    for (const auto& [n, view] : scene.outlets)
      if (n == name) return view;
    ADD_FAILURE() << "no outlet " << name;
    return View::make();
  }

  testing::TestEnvironment env;
  SceneTheme theme;
  const SceneMetrics phone{{100, 200}, {100, 200}, false};
  // Twice as wide and one and a half times as high.
  const SceneMetrics pad{{100, 200}, {200, 300}, true};
};

TEST_F(SceneTest, buildsViewsInFileOrderWithPropertiesFromDefaultsStyleAndThemselves) {
  // The root takes the design size of 100 x 200. The sum counts five top-level views and five
  // repeat cells. "every": 2 gives a stripe for repeat indices 0, 2 and 4, which are three more
  // subviews.
  const SceneInstance scene = build(kScene, phone);
  ASSERT_TRUE(scene.root);
  EXPECT_EQ(scene.root->frame(), Rect::make(0, 0, 100, 200));
  std::vector<std::string> names;
  // Outlets keep file order. Repeat outlets substitute n from first, 3, up to first + count - 1,
  // which is 7.
  for (const auto& [name, view] : scene.outlets) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"backdrop", "title", "ok", "tile", "note", "cell3",
                                             "cell4", "cell5", "cell6", "cell7"}));
  // Five views, then a stripe before the first, third and fifth cell.
  EXPECT_EQ(scene.root->subviews().size(), 5u + 5u + 3u);

  // "fill" takes the root's bounds. The two colours of "sky" split its 200-point height into 0–100
  // and 100–200, and the second band is paper. The bands do not take touches.
  auto backdrop = outlet(scene, "backdrop");
  ASSERT_EQ(backdrop->subviews().size(), 2u);
  EXPECT_EQ(backdrop->subviews()[1]->frame(), Rect::make(0, 100, 100, 100));
  EXPECT_EQ(backdrop->subviews()[1]->backgroundColor(), Color::rgba8(255, 255, 255, 128));
  EXPECT_FALSE(backdrop->subviews()[0]->isUserInteractionEnabled());

  // Each property is resolved as defaults, then style, then the view's own keys. textColor exists
  // only in the style. alignment is set by all three, and the view's "right" beats loud's "center"
  // and the default "left". lines comes only from the Label defaults.
  auto title = std::dynamic_pointer_cast<Label>(outlet(scene, "title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->textColor(), Color::rgba8(255, 0, 0));   // the style's
  EXPECT_EQ(title->textAlignment(), TextAlignment::right);  // its own
  EXPECT_EQ(title->numberOfLines(), 2);                     // the kind's default
  EXPECT_EQ(title->font(), Font::system(16));
  EXPECT_EQ(title->text(), "12 Hours Forecast");
  // The "//" here is inside a JSON string, so comment stripping must skip string contents.
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(outlet(scene, "note"))->text(), "// not a comment");

  auto ok = std::dynamic_pointer_cast<Button>(outlet(scene, "ok"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->layer().borderWidth, 2);
  EXPECT_EQ(ok->layer().cornerRadius, 4);
  // imageScale 1 on the phone gives a 16-pixel image in a 40 x 40 frame, so each inset is (40 -
  // 16) / 2 = 12.
  EXPECT_EQ(ok->imageEdgeInsets, (EdgeInsets{12, 12, 12, 12}));  // 16 pixels, centred
  ASSERT_TRUE(ok->image(ControlState::normal));
  EXPECT_EQ(ok->image(ControlState::normal)->name(), "031-sun");

  // iconFrame [50, 40, 32] is a square of side 32 at (50, 40). Pad changes such as dy apply only
  // under pad metrics.
  EXPECT_EQ(outlet(scene, "tile")->frame(), Rect::make(50, 40, 32, 32));  // no pad change
  EXPECT_EQ(outlet(scene, "note")->frame(), Rect::make(10, 100, 80, 30));
  // Left to right, then down; cell k is first + k.
  EXPECT_EQ(outlet(scene, "cell4")->frame(), Rect::make(40, 140, 40, 20));
  EXPECT_EQ(outlet(scene, "cell5")->frame(), Rect::make(0, 160, 40, 20));
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(outlet(scene, "cell7"))->text(), "#7");

  // Actions are listed in view order. touchUpInside maps to a ControlEvent, but tap on a plain
  // view does not, so its event stays empty.
  ASSERT_EQ(scene.actions.size(), 2u);
  EXPECT_EQ(scene.actions[0].name, "actionOk");
  EXPECT_EQ(scene.actions[0].event, ControlEvent::touchUpInside);
  EXPECT_EQ(scene.actions[1].view, outlet(scene, "tile"));
  EXPECT_FALSE(scene.actions[1].event.has_value());
}

// Buttons with a title in a font and colour of the theme, and sliders with their range, value
// and enabled state, as a storyboard sets them.
TEST_F(SceneTest, setsButtonTitlesAndSliderValues) {
  // zh-Hans is set before building, so titleKey "Theme" is read from that localisation. The plain
  // "title" is used exactly as written.
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  const SceneInstance scene = build(R"({
    "size": [100, 200],
    "views": [
      {"kind": "Button", "outlet": "play", "frame": [0, 0, 40, 20], "title": "Track 1",
       "font": ["system", 14], "textColor": "edge"},
      {"kind": "Button", "outlet": "theme", "frame": [0, 20, 40, 20], "titleKey": "Theme"},
      {"kind": "Slider", "outlet": "volume", "frame": [0, 40, 80, 20], "range": [0, 100],
       "value": 70, "enabled": false}
    ]
  })",
                                    phone);
  auto play = std::dynamic_pointer_cast<Button>(outlet(scene, "play"));
  auto themeKey = std::dynamic_pointer_cast<Button>(outlet(scene, "theme"));
  auto volume = std::dynamic_pointer_cast<Slider>(outlet(scene, "volume"));
  ASSERT_TRUE(play && themeKey && volume);
  EXPECT_EQ(play->title(ControlState::normal), "Track 1");
  EXPECT_EQ(play->titleLabel()->font(), Font::system(14));
  EXPECT_EQ(play->titleColor(ControlState::normal), Color::rgba8(255, 0, 0));
  EXPECT_EQ(themeKey->title(ControlState::normal), "主题");
  EXPECT_EQ(volume->maximumValue(), 100);
  EXPECT_EQ(volume->value(), 70);
  EXPECT_FALSE(volume->isEnabled());
}

// Keys that say what they do in words, and sliders with their range: the range comes before
// the value it clamps, whatever the order in the file.
TEST_F(SceneTest, givesButtonsTitlesAndSlidersTheirRange) {
  // Built for the pad, where the height scale is 300 / 200 = 1.5, so titleFont 12 becomes 18. The
  // range [12, 1] is stored as minimum 1 and maximum 12. The value 20, written before the range,
  // is still clamped to 12.
  const SceneInstance scene = build(R"({"size": [100, 200], "views": [
    {"kind": "Button", "outlet": "key", "frame": [0, 0, 60, 20], "title": "Go",
     "titleFont": ["system", 12], "titleColor": "ink", "disabledTitleColor": "paper",
     "enabled": false},
    {"kind": "Slider", "outlet": "cycles", "frame": [0, 40, 100, 20], "value": 20,
     "range": [12, 1], "trackColors": ["edge", "paper"]}
  ]})",
                                    pad);
  auto key = std::dynamic_pointer_cast<Button>(outlet(scene, "key"));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->title(ControlState::normal), "Go");
  EXPECT_EQ(key->titleLabel()->font(), Font::system(18));  // grown with the pad's height
  EXPECT_FALSE(key->isEnabled());
  // While disabled the title shows disabledTitleColor. setEnabled(true) switches it to titleColor.
  EXPECT_EQ(key->titleLabel()->textColor(), Color::rgba8(255, 255, 255, 128));
  key->setEnabled(true);
  EXPECT_EQ(key->titleLabel()->textColor(), Color::rgba8(0x10, 0x20, 0x30));

  auto cycles = std::dynamic_pointer_cast<Slider>(outlet(scene, "cycles"));
  ASSERT_TRUE(cycles);
  EXPECT_EQ(cycles->minimumValue(), 1);
  EXPECT_EQ(cycles->maximumValue(), 12);
  EXPECT_EQ(cycles->value(), 12);
  EXPECT_EQ(cycles->minimumTrackTintColor, Color::rgba8(255, 0, 0));
  EXPECT_EQ(cycles->maximumTrackTintColor, Color::rgba8(255, 255, 255, 128));
}

TEST_F(SceneTest, textKeysReadTheLocalisationInUse) {
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  // The same textKey as under en-US resolves to the zh-Hans entry.
  auto title = std::dynamic_pointer_cast<Label>(outlet(build(kScene, phone), "title"));
  EXPECT_EQ(title->text(), "12小时预报");
}

// On the pad: frames stretch, icons keep whole multiples of 16, fonts follow the height and
// the views' own pad changes apply.
TEST_F(SceneTest, followsThePadRule) {
  const SceneInstance scene = build(kScene, pad);
  EXPECT_EQ(scene.root->frame(), Rect::make(0, 0, 200, 300));
  // Cell 5's design frame (0, 160, 40, 20) is scaled by 2 across and 1.5 down.
  EXPECT_EQ(outlet(scene, "cell5")->frame(), Rect::make(0, 240, 80, 30));
  // Moved 10 down first: a 64 x 48 square at (100, 75) holds a 48-point icon.
  EXPECT_EQ(outlet(scene, "tile")->frame(), Rect::make(108, 75, 48, 48));
  // 20 high about the middle of (20, 150, 160, 45).
  EXPECT_EQ(outlet(scene, "note")->frame(), Rect::make(20, 163, 160, 20));
  // 16 × 1.5 = 24.
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(outlet(scene, "title"))->font().pointSize(), 24);
  // 16 pixels once on the phone: twice on this pad (1.5 rounded), centred in 80 x 60.
  EXPECT_EQ(std::dynamic_pointer_cast<Button>(outlet(scene, "ok"))->imageEdgeInsets,
            (EdgeInsets{14, 24, 14, 24}));
}

// The phone's own numbers stay; the pad's are those of the main screen's icons and keys.
TEST(SceneMetrics, stretchesFramesAndKeepsIconsOnTheirPixelGrid) {
  // The arguments are design size, screen size and the pad flag. On the phone the sizes match, so
  // frames are only rounded: 25.83 becomes 26.
  const SceneMetrics phone({390, 844}, {390, 844}, false);
  const SceneMetrics pad({390, 844}, {1024, 1366}, true);
  struct Case {
    const SceneMetrics& metrics;
    Rect frame;
    Rect stretched;
  };
  // Pad scales are 1024 / 390 ≈ 2.626 across and 1366 / 844 ≈ 1.618 down. 16 → 42.0, 200 → 323.7 →
  // 324, 358 → 940.0, and 34 → 55.0.
  for (const Case& c : {Case{phone, Rect::make(25.83, 284, 40, 16), Rect::make(26, 284, 40, 16)},
                        Case{pad, Rect::make(16, 200, 358, 34), Rect::make(42, 324, 940, 55)}}) {
    EXPECT_EQ(c.metrics.frame(c.frame), c.stretched);
  }
  struct Icon {
    const SceneMetrics& metrics;
    Point origin;
    double side;
    Rect frame;
  };
  // An icon's square is stretched and rounded like a frame. Its side becomes the multiple of 16
  // nearest the stretched height, centred in the square. Tracing the third case: (23, 237, 32, 32)
  // stretches to (60, 384, 84, 52). 52 gives 48, placed at 60 + (84 - 48) / 2 = 78 and 384 + (52 -
  // 48) / 2 = 386.
  for (const Icon& c : {Icon{phone, {26.5, 52}, 32, Rect::make(27, 52, 32, 32)},
                        Icon{pad, {240, 26}, 48, Rect::make(653, 41, 80, 80)},
                        Icon{pad, {23, 237}, 32, Rect::make(78, 386, 48, 48)}}) {
    SCOPED_TRACE(c.side);
    EXPECT_EQ(c.metrics.iconFrame(c.origin, c.side), c.frame);
  }
  EXPECT_EQ(phone.iconGrid(2), 32);
  EXPECT_EQ(pad.iconGrid(2), 48);
  // 16 × 1.618 = 25.9, rounded to 26.
  EXPECT_EQ(pad.fontSize(16), 26);
}

TEST_F(SceneTest, bandsEndAtTheBottomEdgeInsideTheRoundedCorners) {
  // Two bands of a 45-point swatch: 23 and 22 points, not 23 and 23.
  const SceneInstance scene = build(R"({"size": [100, 200], "views": [
      {"outlet": "swatch", "frame": [10, 10, 45, 45], "cornerRadius": 6, "bands": "sky"}]})",
                                    phone);
  // cornerRadius turns on clipsToBounds, so the bands stay inside the rounded corners.
  auto swatch = outlet(scene, "swatch");
  EXPECT_TRUE(swatch->clipsToBounds());
  ASSERT_EQ(swatch->subviews().size(), 2u);
  // Half of 45 is 22.5, and the first band rounds it up to 23. The last band ends at the bottom
  // edge, so it gets 45 - 23 = 22.
  EXPECT_EQ(swatch->subviews()[0]->frame(), Rect::make(0, 0, 45, 23));
  EXPECT_EQ(swatch->subviews()[1]->frame(), Rect::make(0, 23, 45, 22));
}

TEST_F(SceneTest, namesTheFirstViewItCannotBuild) {
  struct Case {
    const char* views;
    const char* message;
  };
  // Each case holds one fault. Only a substring of the message is matched, so a message may carry
  // context, such as the outlet name in "\"x\": unknown key".
  const Case cases[] = {
      {R"([{"kind": "Blob", "frame": [0, 0, 1, 1]}])", "unknown kind \"Blob\""},
      {R"([{"outlet": "x", "frame": [0, 0, 1, 1], "colour": "ink"}])",
       "\"x\": unknown key \"colour\""},
      {R"([{"frame": [0, 0, 1, 1], "background": "mauve"}])", "no colour \"mauve\""},
      {R"([{"frame": [0, 0, 1, 1], "style": "quiet"}])", "no style \"quiet\""},
      {R"([{"frame": [0, 0, 1, 1], "bands": "sea"}])", "no band \"sea\""},
      {R"([{"frame": [0, 0, 1, 1], "font": ["system", 12]}])",
       "\"font\" is for labels and buttons"},
      {R"([{"kind": "Label", "frame": [0, 0, 1, 1], "range": [0, 1]}])",
       "\"range\" is for sliders"},
      {R"([{"kind": "Slider", "frame": [0, 0, 1, 1], "range": [0]}])",
       "range is not a list of 2 numbers"},
      {R"([{"kind": "Label", "frame": [0, 0, 1, 1], "enabled": false}])",
       "\"enabled\" is for controls"},
      {R"([{"kind": "Label", "frame": [0, 0, 1, 1], "title": "Go"}])", "\"title\" is for buttons"},
      {R"([{"kind": "Label", "frame": [0, 0, 1, 1], "font": ["Comic", 12]}])",
       "no font family \"Comic\""},
      {R"([{"kind": "ImageView", "frame": [0, 0, 1, 1], "image": "no-such-picture"}])",
       "no image \"no-such-picture\""},
      {R"([{"outlet": "cell{n}", "frame": [0, 0, 1, 1]}])", "outside a repeat"},
      {R"([{"outlet": "a", "frame": [0, 0, 1, 1]}, {"outlet": "a", "frame": [0, 0, 1, 1]}])",
       "outlet named twice"},
      {R"([{"outlet": "a"}])", "no frame or iconFrame"},
      {R"([{"frame": [0, 0, 1]}])", "frame is not a list of 4 numbers"},
      {R"([{"frame": "fill", "pad": {"dy": 4}}])", "a filling frame has no pad changes"},
      {R"([{"frame": [0, 0, 1, 1], "pad": {"dx": 4}}])", "unknown pad key \"dx\""},
      {R"([{"frame": [0, 0, 1, 1], "hidden": "yes"}])", "hidden is not true or false"},
      {R"([{"frame": [0, 0, 1, 1], "actions": {"touchUpInside": "go"}}])",
       "only controls send \"touchUpInside\""},
      {R"([{"kind": "Button", "frame": [0, 0, 1, 1], "actions": {"swipe": "go"}}])",
       "unknown event \"swipe\""},
      {R"([{"repeat": {"count": 2, "step": [0, 1]}, "frame": [0, 0, 1, 1], "views": []}])",
       "a repeat holds only"},
      {R"([{"frame": [0, 0, 1, 1]}] /* open)", "a comment is not closed"},
      {R"([{"frame": [0, 0, 1, 1],}])", "not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.views);
    // gtest evaluates the streamed message only when the expectation fails, so failure runs a
    // second time just to print the full text.
    EXPECT_NE(failure(c.views).find(c.message), std::string::npos) << failure(c.views);
  }
  // A misspelt "views" key and a missing "size" fail at parse. The theme refuses a four-digit
  // colour and an unknown key inside a style.
  EXPECT_FALSE(Scene::parse(R"({"size": [100, 200], "view": []})", "Fixture").ok());
  EXPECT_FALSE(Scene::parse(R"({"views": []})", "Fixture").ok());
  EXPECT_FALSE(SceneTheme::parse(R"({"colors": {"ink": "#1020"}})").ok());
  EXPECT_FALSE(SceneTheme::parse(R"({"styles": {"card": {"colour": "ink"}}})").ok());
}

// A kind of view defined outside the platform, named in a scene: it gets the defaults of the
// kinds it derives from.
class TitleLabel : public Label {
 public:
  // The constructor is private, so the shared_ptr is built with new; make_shared cannot reach a
  // private constructor.
  static std::shared_ptr<TitleLabel> make() {
    return std::shared_ptr<TitleLabel>(new TitleLabel(Rect{}));
  }

 private:
  using Label::Label;
};

TEST_F(SceneTest, namesKindsAddedOutsideThePlatform) {
  // Registering the name lets a scene use it as a kind. The Label defaults reach it because the
  // type derives from Label, which isKindOf confirms.
  ViewKinds::add<TitleLabel>("TitleLabel");
  const SceneInstance scene = build(R"({
    "size": [100, 200],
    "defaults": {"Label": {"lines": 3}},
    "views": [{"kind": "TitleLabel", "outlet": "title", "frame": [0, 0, 10, 10]}]
  })",
                                    phone);
  auto title = std::dynamic_pointer_cast<TitleLabel>(outlet(scene, "title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->numberOfLines(), 3);
  EXPECT_TRUE(ViewKinds::isKindOf(*title, "Label"));
  EXPECT_FALSE(ViewKinds::isKindOf(*title, "Button"));
}

// A kind with a property of its own, added as the app adds one: the kind and one registration.
// Like a page control of a single page, it hides itself when set off its scale.
class Gauge : public View {
 public:
  static std::shared_ptr<Gauge> make() { return std::shared_ptr<Gauge>(new Gauge(Rect{})); }
  // Changed only by the "needle" property registered in the test below.
  double needle = 0;

 private:
  using View::View;
};

// A label that shouts: its own "text" replaces the label's.
class ShoutLabel : public Label {
 public:
  static std::shared_ptr<ShoutLabel> make() {
    return std::shared_ptr<ShoutLabel>(new ShoutLabel(Rect{}));
  }

 private:
  using Label::Label;
};

TEST_F(SceneTest, aKindsOwnPropertyIsOneRegistrationBesideTheKind) {
  ViewKinds::add<Gauge>("Gauge");
  // "gauges" is the label that errors use for this property group, as the "\"needle\" is for
  // gauges" check shows. The setter hides a gauge whose needle lies outside 0 to 1.
  ViewKinds::properties<Gauge>("gauges").add("needle", [](Gauge& gauge, const SceneValue& value) {
    gauge.needle = value.number();
    if (gauge.needle < 0 || gauge.needle > 1) gauge.setHidden(true);
  });
  ViewKinds::add<ShoutLabel>("ShoutLabel");
  // This "text" replaces Label's only for ShoutLabel; a plain Label still shows its text as
  // written. toupper is given an unsigned char because passing a negative char is undefined
  // behaviour.
  ViewKinds::properties<ShoutLabel>("shouting labels")
      .add("text", [](ShoutLabel& label, const SceneValue& value) {
        std::string text = value.numberedText();
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        label.setText(text);
      });

  const SceneInstance scene = build(R"({
    "size": [100, 200],
    "defaults": {"Gauge": {"needle": 0.25}},
    "views": [
      {"kind": "Gauge", "outlet": "dial", "frame": [0, 0, 10, 10], "needle": 0.5,
       "background": "ink"},
      {"kind": "Gauge", "outlet": "spare", "frame": [0, 0, 10, 10]},
      {"kind": "Gauge", "outlet": "off", "frame": [0, 0, 10, 10], "needle": 2},
      {"kind": "Gauge", "outlet": "shown", "frame": [0, 0, 10, 10], "needle": 2, "hidden": false},
      {"kind": "ShoutLabel", "outlet": "shout", "frame": [0, 0, 10, 10], "text": "hey",
       "lines": 3},
      {"kind": "Label", "outlet": "plain", "frame": [0, 0, 10, 10], "text": "hey"}
    ]
  })",
                                    phone);
  // Returns a fresh Gauge when the cast fails, so the chained ->needle never dereferences null.
  auto gauge = [&](std::string_view name) {
    auto view = std::dynamic_pointer_cast<Gauge>(outlet(scene, name));
    EXPECT_TRUE(view) << name;
    return view ? view : Gauge::make();
  };
  EXPECT_EQ(gauge("dial")->needle, 0.5);
  EXPECT_EQ(gauge("dial")->backgroundColor(), Color::rgba8(0x10, 0x20, 0x30));  // a View's
  EXPECT_EQ(gauge("spare")->needle, 0.25);  // the kind's default
  // needle 2 hides "off". "shown" has the same needle, but its "hidden": false is applied later
  // and shows it again.
  EXPECT_TRUE(gauge("off")->isHidden());
  // The base class's properties are set after the kind's own: "hidden" has the last word.
  EXPECT_FALSE(gauge("shown")->isHidden());

  auto shout = std::dynamic_pointer_cast<ShoutLabel>(outlet(scene, "shout"));
  ASSERT_TRUE(shout);
  EXPECT_EQ(shout->text(), "HEY");
  EXPECT_EQ(shout->numberOfLines(), 3);  // still a label's
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(outlet(scene, "plain"))->text(), "hey");

  // A kind's own property is refused on other kinds, and a value of the wrong type is refused with
  // a message naming the property.
  EXPECT_NE(failure(R"([{"kind": "Label", "frame": [0, 0, 1, 1], "needle": 1}])")
                .find("\"needle\" is for gauges"),
            std::string::npos);
  EXPECT_NE(failure(R"([{"kind": "Gauge", "frame": [0, 0, 1, 1], "needle": "half"}])")
                .find("needle is not a number"),
            std::string::npos);
}

// Outlets are weak_ptr, so the controller does not own the scene's views. The counters record how
// often each action ran.
class Panel : public std::enable_shared_from_this<Panel> {
 public:
  std::weak_ptr<Label> title;
  std::weak_ptr<Button> ok;
  std::weak_ptr<View> tile;
  int oks = 0;
  int tiles = 0;
  void actionOk() { ++oks; }
  void actionTile() { ++tiles; }
};

// Maps scene outlet names to Panel members and action names to member functions. The table is
// built anew on each call.
SceneConnections<Panel> panelConnections() {
  SceneConnections<Panel> connections;
  connections.outlet("title", &Panel::title)
      .outlet("ok", &Panel::ok)
      .outlet("tile", &Panel::tile)
      .action("actionOk", &Panel::actionOk)
      .action("actionTile", &Panel::actionTile);
  return connections;
}

TEST_F(SceneTest, connectsOutletsAndActionsThatHoldTheirControllerWeakly) {
  const SceneInstance scene = build(R"({
    "size": [100, 200],
    "views": [
      {"kind": "Label", "outlet": "title", "frame": [0, 0, 10, 10]},
      {"kind": "Button", "outlet": "ok", "frame": [0, 10, 10, 10],
       "actions": {"touchUpInside": "actionOk"}},
      {"outlet": "tile", "frame": [0, 20, 10, 10], "actions": {"tap": "actionTile"}}
    ]
  })",
                                    phone);
  auto panel = std::make_shared<Panel>();
  // After connect, title locks to the built view. ok is fired once and tile tapped twice.
  auto connected = panelConnections().connect(scene, *panel);
  ASSERT_TRUE(connected.ok()) << connected.error().message;
  EXPECT_EQ(panel->title.lock(), outlet(scene, "title"));
  auto ok = panel->ok.lock();
  auto tile = panel->tile.lock();
  ASSERT_TRUE(ok && tile);
  ok->simulateTouchUpInside();
  tile->simulateTap();
  tile->simulateTap();
  EXPECT_EQ(panel->oks, 1);
  EXPECT_EQ(panel->tiles, 2);

  // Once the panel is destroyed, firing the button finds no controller to run. Afterwards the
  // button holds no touchUpInside action, while a tap on the tile is still reported as handled.
  panel.reset();
  ok->simulateTouchUpInside();  // nothing to run, nothing to crash
  EXPECT_TRUE(tile->simulateTap());
  EXPECT_EQ(ok->actionCount(ControlEvent::touchUpInside), 0u);
}

TEST_F(SceneTest, refusesOutletsAndActionsTheControllerDoesNotHave) {
  auto panel = std::make_shared<Panel>();
  struct Case {
    const char* views;
    const char* message;
  };
  // Each scene builds, and only connect fails. Panel has no "subtitle" member. The view named
  // "title" is a plain View, while Panel::title wants a Label. "actionGo" is not in the table.
  for (const Case& c : {
           Case{R"([{"outlet": "subtitle", "frame": [0, 0, 1, 1]}])", "no outlet \"subtitle\""},
           Case{R"([{"outlet": "title", "frame": [0, 0, 1, 1]}])",
                "outlet \"title\" is of another class"},
           Case{R"([{"outlet": "tile", "frame": [0, 0, 1, 1], "actions": {"tap": "actionGo"}}])",
                "no action \"actionGo\""},
       }) {
    SCOPED_TRACE(c.views);
    auto scene =
        Scene::parse(std::string(R"({"size": [100, 200], "views": )") + c.views + "}", "Fixture");
    ASSERT_TRUE(scene.ok());
    auto built = scene->instantiate(theme, phone);
    ASSERT_TRUE(built.ok()) << built.error().message;
    auto connected = panelConnections().connect(*built, *panel);
    ASSERT_FALSE(connected.ok());
    EXPECT_NE(connected.error().message.find(c.message), std::string::npos)
        << connected.error().message;
  }
}

}  // namespace
}  // namespace corvane::ui

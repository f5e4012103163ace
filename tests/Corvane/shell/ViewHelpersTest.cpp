/*
 * Tests small view helpers used by the shell: choosing a pixel font by the script of a label's
 * text, a spinning rotation animation, cropping an image to a circle, opening URLs and the rating
 * link, parsing hex colors, and appending gradient layers. The fixture registers the two pixel
 * font families and resets the shared application before and after each test, so font lookups
 * succeed and the list of opened URLs starts empty. Tests whose helpers post work to the main
 * queue drain it with the environment's runUntilIdle before checking.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/shell/UIColorHex.h"
#include "Corvane/shell/UIViewGradient.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/system/URLOpener.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

class ViewHelpersTest : public ::testing::Test {
 protected:
  ViewHelpersTest() {
    ui::Font::registerFamily("Minecraft");
    ui::Font::registerFamily("Zpix");
    ui::Application::shared().resetForTesting();
  }
  ~ViewHelpersTest() override {
    ui::Font::resetRegistryForTesting();
    ui::Application::shared().resetForTesting();
  }
  testing::TestEnvironment env_;
};

TEST_F(ViewHelpersTest, pixelFontsFollowTheScriptOfTheText) {
  struct Case {
    const char* text;
    bool chinese;
  };
  // Text counts as Chinese when some character lies in U+4E00..U+9FFF; U+4DFF and U+A000 sit one
  // step outside each end, and empty text takes the non-Chinese family.
  const Case cases[] = {
      {"Shanghai", false}, {"", false},
      {"\u4E00", true},    {"Tokyo \u9FFF", true},  // both ends of the block
      {"\u4DFF", false},   {"\uA000", false},       // just outside it
      {"上海", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto label = ui::Label::make();
    label->setFont(ui::Font::system(20));
    // applyLabelFont uses the size argument (30) only for Chinese text; otherwise the label keeps
    // its current size of 20 and only the family changes.
    PublicFunction::applyLabelFont(*label, c.text, 30);
    EXPECT_EQ(label->font(),
              c.chinese ? *ui::Font::named("Zpix", 30) : *ui::Font::named("Minecraft", 20));
    EXPECT_FALSE(label->text());  // the text itself is left alone

    label->setFont(ui::Font::system(20));
    // applyFontForText keeps the label's size in both cases and swaps only the family.
    PublicFunction::applyFontForText(*label, c.text);
    EXPECT_EQ(label->font(), *ui::Font::named(c.chinese ? "Zpix" : "Minecraft", 20));
  }

  auto button = ui::Button::make();
  button->titleLabel()->setFont(ui::Font::system(18));
  // The button helper changes only the title label's family, keeping size 18.
  PublicFunction::setButtonPixelFont(*button);
  EXPECT_EQ(button->titleLabel()->font(), *ui::Font::named("Minecraft", 18));

  // A family the bundle lacks leaves the font as it was.
  ui::Font::resetRegistryForTesting();
  auto label = ui::Label::make();
  label->setFont(ui::Font::system(12));
  // With the registry cleared neither family is found, so the label keeps its system font.
  PublicFunction::setLabelPixelFont(*label);
  EXPECT_EQ(label->font(), ui::Font::system(12));
}

TEST_F(ViewHelpersTest, rotationIsTenCumulativeTurnsUnderOneKey) {
  auto view = ui::View::make();
  // A second call still leaves a single animation, because it is stored under the same key and
  // replaces the first.
  PublicFunction::startRotation(*view);
  PublicFunction::startRotation(*view);
  EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"rotationAnimation"});
  auto rotation =
      std::dynamic_pointer_cast<ui::BasicAnimation>(view->layer().animation("rotationAnimation"));
  ASSERT_TRUE(rotation);
  EXPECT_EQ(rotation->keyPath, "transform.rotation.z");
  // One full turn with no fromValue; cumulative makes each repeat start where the last ended, so
  // the view keeps turning instead of snapping back.
  EXPECT_EQ(rotation->toValue, 2 * std::numbers::pi);
  EXPECT_FALSE(rotation->fromValue);
  EXPECT_TRUE(rotation->cumulative);
  EXPECT_DOUBLE_EQ(rotation->activeDuration(), 6.0);
}

TEST_F(ViewHelpersTest, circleImageKeepsTheMiddleOfTheShorterSide) {
  auto bitmap = ui::Bitmap::rgba(300, 200);
  for (int x = 0; x < 300; ++x) {
    for (int y = 0; y < 200; ++y) {
      auto* pixel = &bitmap.data[static_cast<std::size_t>((y * 300 + x) * 4)];
      // Columns 50..249 are green and the 50-wide strips at each side red, so a centred 200x200
      // crop holds only green.
      pixel[0] = x < 50 || x >= 250 ? 255 : 0;  // red outside the middle 200 points
      pixel[1] = x < 50 || x >= 250 ? 0 : 255;
      pixel[3] = 255;
    }
  }
  auto circle = PublicFunction::circleImage(ui::Image::fromBitmap(std::move(bitmap)));
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->size(), (ui::Size{200, 200}));
  EXPECT_EQ(circle->pixelColor(100, 100), ui::Color::green());
  // (2,2) is near the corner of the 200x200 square, outside the inscribed circle, so its alpha is
  // 0.
  EXPECT_EQ(circle->pixelColor(2, 2)->alphaComponent(), 0);  // outside the circle

  auto empty = ui::Image::placeholder("empty", {0, 0});
  // A zero-sized image comes back as the same object, not a new one.
  EXPECT_EQ(PublicFunction::circleImage(empty), empty);
}

TEST_F(ViewHelpersTest, openingURLsSkipsInvalidTextAndRatingWaitsForTheMainQueue) {
  auto& application = ui::Application::shared();
  // Only the first string is opened: free text, the empty string and a malformed escape (%zz) are
  // skipped, while a valid %20 escape is kept.
  PublicFunction::openURL("https://example.com/app?id=1&x=%20");
  PublicFunction::openURL("not a url");
  PublicFunction::openURL("");
  PublicFunction::openURL("https://example.com/%zz");
  EXPECT_EQ(application.openedURLs(),
            std::vector<std::string>{"https://example.com/app?id=1&x=%20"});

  // rateApp posts its open to the main queue, so the count stays at one until the queue is
  // drained.
  PublicFunction::rateApp();
  EXPECT_EQ(application.openedURLs().size(), 1u);
  env_.runUntilIdle();
  EXPECT_EQ(application.openedURLs().size(), 2u);
}

TEST_F(ViewHelpersTest, theReviewLinkOpensAsTheStoresWebPageOnTheDesktop) {
  // Wired as the program wires it: the application's URLs go to the URL opener, whose https
  // handler is the browser and which opens the store's own scheme as a web page.
  auto& opener = system::URLOpener::shared();
  // The shared opener is reset before and after, so its handlers do not leak into other tests.
  opener.resetForTesting();
  std::vector<std::string> browser;
  opener.registerHandler("https", [&browser](const std::string& url) {
    browser.push_back(url);
    return true;
  });
  // Registering a web fallback for the store's scheme lets the rating link reach the https handler
  // as a web page.
  opener.registerWebFallback(shared::ServiceSettings::current().storeScheme);
  ui::Application::shared().setURLHandler(
      [](const std::string& url) { return system::URLOpener::shared().open(url); },
      [](const std::string& url) { return system::URLOpener::shared().canOpen(url); });

  PublicFunction::rateApp();
  env_.runUntilIdle();
  EXPECT_EQ(browser, std::vector<std::string>{"https://store.corvane.app/app/id6499000001"
                                              "?action=write-review"});
  opener.resetForTesting();
}

TEST(UIColorHexTest, readsSixHexDigitsAfterOptionalPrefixes) {
  // 0.5 is the alpha passed in every case below, and 128/255 matches the hex byte 80.
  const ui::Color orange = ui::Color::rgba(1, 128 / 255.0, 0, 0.5);
  const ui::Color black = ui::Color::black();
  struct Case {
    const char* text;
    ui::Color color;
  };
  // Prefixes #, 0x or 0X and surrounding whitespace are stripped; anything but six characters
  // afterwards, or two stacked prefixes, gives black. Bad digits are read per byte as far as they
  // go: 'zz' gives 0, 'fg' gives 15 from the f alone, 'f1' gives 241.
  const Case cases[] = {
      {"ff8000", orange},
      {"#ff8000", orange},
      {"0xff8000", orange},
      {"0Xff8000", orange},
      {" \n#FF8000\t\n", orange},
      {"fff", black},
      {"#ff800", black},
      {"ff80001", black},
      {"#0Xff8000", black},
      {"zz8000", ui::Color::rgba(0, 128 / 255.0, 0, 0.5)},
      {"f18000", ui::Color::rgba(241 / 255.0, 128 / 255.0, 0, 0.5)},
      {"fg8000", ui::Color::rgba(15 / 255.0, 128 / 255.0, 0, 0.5)},  // reads digits while they last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(colorWithHexString(c.text, 0.5), c.color);
  }
}

TEST(UIViewGradientTest, everyCallAppendsALayerSizedToTheBounds) {
  testing::TestEnvironment env;
  auto view = ui::View::make(ui::Rect::make(10, 20, 300, 120));
  // The list overload takes the colors in order; rightTopToLeftBottom becomes start (1,0) and end
  // (0,1) in unit coordinates.
  addGradient(*view, {ui::Color::red(), ui::Color::blue()}, ACShadeDirection::rightTopToLeftBottom);
  // The single-color overload fades that color; the out-of-range -0.5 and 1.5 come out as alphas 0
  // and 1.
  addGradient(*view, ui::Color::green(), ACShadeDirection::topToBottom, -0.5, 1.5);
  ASSERT_EQ(view->layer().sublayers().size(), 2u);

  auto first = std::dynamic_pointer_cast<ui::GradientLayer>(view->layer().sublayers()[0]);
  auto second = std::dynamic_pointer_cast<ui::GradientLayer>(view->layer().sublayers()[1]);
  ASSERT_TRUE(first && second);
  // Each layer takes the view's bounds at origin (0,0), not its frame at (10,20).
  EXPECT_EQ(first->frame, ui::Rect::make(0, 0, 300, 120));
  EXPECT_EQ(first->colors, (std::vector{ui::Color::red(), ui::Color::blue()}));
  EXPECT_EQ(first->startPoint, (ui::Point{1, 0}));
  EXPECT_EQ(first->endPoint, (ui::Point{0, 1}));
  EXPECT_EQ(second->colors,
            (std::vector{ui::Color::green().withAlpha(0), ui::Color::green().withAlpha(1)}));

  for (auto direction : {ACShadeDirection::topToBottom, ACShadeDirection::rightBottomToLeftTop}) {
    // Raw values round-trip, and an unknown raw string gives nullopt.
    EXPECT_EQ(shadeDirectionFromRawValue(rawValue(direction)), direction);
  }
  EXPECT_EQ(shadeDirectionFromRawValue("0000"), std::nullopt);
}

}  // namespace
}  // namespace corvane::app

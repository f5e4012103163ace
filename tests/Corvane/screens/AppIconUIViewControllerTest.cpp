/*
 * Tests AppIconUIViewController, whose ten rows each show an icon, a caption and a mark. The
 * visible mark follows Application's alternate icon name. Tapping a caption gives a haptic and
 * asks for the icon change. The marks are redrawn only when the change completes on a later turn,
 * and tapping the current icon asks for nothing. Without alternate icons no mark shows, and
 * captions use Zpix in Chinese and Minecraft in English.
 */
#include "Corvane/screens/AppIconUIViewController.h"

#include "Corvane/foundation/PublicFunction.h"
#include "platform/ui/Application.h"
#include "tests/Corvane/screens/ExtraScreenFixture.h"

namespace corvane::app::test {
namespace {

// The rows (1 to 10) whose mark shows.
std::vector<int> markedRows(const AppIconUIViewController& screen) {
  // Index i maps to row i + 1, so the order of this list sets the row numbers returned.
  const std::weak_ptr<ui::ImageView> marks[] = {
      screen.imageSelect1, screen.imageSelect2, screen.imageSelect3, screen.imageSelect4,
      screen.imageSelect5, screen.imageSelect6, screen.imageSelect7, screen.imageSelect8,
      screen.imageSelect9, screen.imageSelect10};
  std::vector<int> rows;
  for (int i = 0; i < 10; ++i) {
    if (!marks[i].lock()->isHidden()) rows.push_back(i + 1);
  }
  return rows;
}

TEST_F(ExtraScreenTest, theMarkFollowsTheIconOnceTheChangeCompletes) {
  auto screen = open<AppIconUIViewController>(AppIconUIViewController::kStoryboardIdentifier);
  auto& application = ui::Application::shared();
  ASSERT_TRUE(application.supportsAlternateIcons());
  // With no alternate icon set, row 1 (Classic) is marked.
  EXPECT_EQ(markedRows(*screen), std::vector<int>{1}) << "the primary icon marks Classic";
  EXPECT_EQ(text(screen->labelAppIcon3), "Xmas");

  const auto before = haptics();
  EXPECT_TRUE(screen->labelAppIcon3.lock()->simulateTap());
  EXPECT_EQ(haptics(), before + 1);
  // The haptic comes at once, but the mark stays on row 1 until the loop runs the completion,
  // which also logs "Done".
  EXPECT_EQ(markedRows(*screen), std::vector<int>{1}) << "the change has not completed yet";
  env.runUntilIdle();
  EXPECT_EQ(application.alternateIconName(), std::optional<std::string>("AppIconXmas"));
  EXPECT_EQ(markedRows(*screen), std::vector<int>{3}) << "redrawn when the change completes";
  EXPECT_TRUE(console.contains("Done"));

  // The current icon again: nothing is asked, the haptic and the redraw still happen.
  console.clear();
  screen->labelAppIcon3.lock()->simulateTap();
  env.runUntilIdle();
  EXPECT_EQ(haptics(), before + 2);
  EXPECT_FALSE(console.contains("Done"));
  EXPECT_EQ(markedRows(*screen), std::vector<int>{3});
  disappear(*screen);
}

// Choosing Classic while the primary icon shows still sets the alternate name to "AppIconClassic";
// row 1 stays marked either way.
TEST_F(ExtraScreenTest, classicIsAskedForByNameWhileThePrimaryIconShows) {
  auto screen = open<AppIconUIViewController>(AppIconUIViewController::kStoryboardIdentifier);
  screen->chooseIcon("AppIconClassic");
  env.runUntilIdle();
  EXPECT_EQ(ui::Application::shared().alternateIconName(),
            std::optional<std::string>("AppIconClassic"));
  EXPECT_EQ(markedRows(*screen), std::vector<int>{1});
  disappear(*screen);
}

TEST_F(ExtraScreenTest, withoutAlternateIconsNoMarkShowsAndTapsOnlyGiveTheHaptic) {
  // With an empty list of alternate names, every mark is hidden and a tap changes nothing but the
  // haptic count.
  ui::Application::shared().setAvailableAlternateIconNames({});
  auto screen = open<AppIconUIViewController>(AppIconUIViewController::kStoryboardIdentifier);
  EXPECT_TRUE(markedRows(*screen).empty());
  const auto before = haptics();
  screen->labelAppIcon5.lock()->simulateTap();
  env.runUntilIdle();
  EXPECT_EQ(haptics(), before + 1);
  EXPECT_FALSE(ui::Application::shared().alternateIconName());
  EXPECT_TRUE(markedRows(*screen).empty());
  disappear(*screen);
}

TEST_F(ExtraScreenTest, iconCaptionsTakeTheChineseFontOnlyInChinese) {
  useLanguage("zh-Hant");
  auto chinese = open<AppIconUIViewController>(AppIconUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(family(chinese->labelAppIcon1), "Zpix");
  // Chinese captions also use size 18.
  EXPECT_EQ(size(chinese->labelAppIcon1), 18);
  disappear(*chinese);
  useLanguage("en");
  auto english = open<AppIconUIViewController>(AppIconUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(family(english->labelAppIcon1), "Minecraft");
  // The pictures are round: the corners are clear.
  auto picture = english->imageAppIcon1.lock()->image();
  ASSERT_TRUE(picture && picture->bitmap());
  // A fully transparent top-left pixel shows the corner is clear.
  EXPECT_DOUBLE_EQ(picture->pixelColor(0, 0)->a, 0.0);
  disappear(*english);
}

}  // namespace
}  // namespace corvane::app::test

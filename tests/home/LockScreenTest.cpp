// The lock page of the host with the test extension answering in this process: its first
// widgets, where they go, and the live activity the app stores drawn, redrawn on a new state,
// expanded by a tap on the strip and gone when it ends.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "home/HomeScreenViewController.h"
#include "home/LiveActivityWatcher.h"
#include "home/LockScreenLayout.h"
#include "home/LockScreenViewController.h"
#include "home/PlacePickerViewController.h"
#include "home/TodayPageViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/system/LiveActivityCenter.h"
#include "platform/ui/Label.h"
#include "tests/home/HostFixture.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;
using widgets::WidgetFamily;
using Strings = std::vector<std::string>;

widgets::WidgetConfigurationDescription described(std::string kind,
                                                  std::vector<WidgetFamily> families) {
  widgets::WidgetConfigurationDescription description;
  description.kind = std::move(kind);
  description.supportedFamilies = std::move(families);
  return description;
}

TEST(LockScreenLayoutTest, theFirstWidgetsTakeOneInlineLineAndFillRowsOfOneWideAndTwoRound) {
  extensions::WidgetBundleDescription bundle;
  const std::vector<WidgetFamily> all = {WidgetFamily::accessoryCircular,
                                         WidgetFamily::accessoryRectangular,
                                         WidgetFamily::accessoryInline};
  bundle.widgets.push_back(described("Home", {WidgetFamily::systemSmall}));
  bundle.widgets.push_back(described("WideOnly1", {WidgetFamily::accessoryRectangular}));
  bundle.widgets.push_back(described("WideOnly2", {WidgetFamily::accessoryRectangular}));
  for (int i = 1; i <= 4; ++i) bundle.widgets.push_back(described("L" + std::to_string(i), all));
  bundle.widgets.push_back(described("RoundOnly", {WidgetFamily::accessoryCircular}));
  bundle.widgets.push_back(described("Placeholder", {}));
  const auto first = lockScreenFirstWidgets(bundle);
  const std::vector<std::pair<std::string, WidgetFamily>> expected = {
      {"WideOnly1", WidgetFamily::accessoryRectangular},
      {"WideOnly2", WidgetFamily::accessoryRectangular},
      {"L1", WidgetFamily::accessoryInline},
      {"L2", WidgetFamily::accessoryRectangular},
      {"L3", WidgetFamily::accessoryCircular},
      {"L4", WidgetFamily::accessoryCircular},
      {"RoundOnly", WidgetFamily::accessoryCircular}};
  EXPECT_EQ(first, expected);

  // Laid out: the inline one above the clock; rows of wide + round + round, centred, inside
  // the screen, below the clock; the card under the last row.
  std::vector<PlacedWidget> placed;
  for (int i = 0; i < 11; ++i) {
    PlacedWidget widget;
    widget.id = std::to_string(i + 1);
    widget.family = i == 0             ? WidgetFamily::accessoryInline
                    : i == 10          ? WidgetFamily::systemSmall
                    : (i - 1) % 3 == 0 ? WidgetFamily::accessoryRectangular
                                       : WidgetFamily::accessoryCircular;
    placed.push_back(widget);
  }
  const LockScreenLayout layout = layoutLockScreen(placed);
  ASSERT_TRUE(layout.inlineWidget);
  EXPECT_EQ(layout.inlineWidget->first, "1");
  EXPECT_LT(layout.inlineWidget->second.maxY(), LockScreenMetrics::kDateTop);
  ASSERT_EQ(layout.accessories.size(), 9u) << "the home-screen family has no place";
  std::vector<double> rowTops;
  for (const auto& [id, frame] : layout.accessories) {
    EXPECT_GE(frame.minY(), LockScreenMetrics::kClockTop + LockScreenMetrics::kClockHeight);
    EXPECT_GE(frame.minX(), LockScreenMetrics::kSideMargin);
    EXPECT_LE(frame.maxX(), LockScreenMetrics::kScreenWidth - LockScreenMetrics::kSideMargin);
    if (rowTops.empty() || rowTops.back() != frame.minY()) rowTops.push_back(frame.minY());
  }
  EXPECT_EQ(rowTops.size(), 3u);
  const ui::Rect first2 = layout.accessories.front().second;
  const ui::Rect last2 = layout.accessories[2].second;
  EXPECT_NEAR(first2.minX(), LockScreenMetrics::kScreenWidth - last2.maxX(), 0.01);
  EXPECT_GT(layout.cardTop, layout.accessories.back().second.maxY());
}

// The texts of the labels directly on `view`, in order.
std::vector<std::string> labelTexts(const ui::View& view) {
  std::vector<std::string> texts;
  for (const auto& child : view.subviews()) {
    const auto* label = dynamic_cast<const ui::Label*>(child.get());
    if (label && label->text()) texts.push_back(*label->text());
  }
  return texts;
}

TEST(SystemTextTest, theSystemsOwnWordsFollowTheDeviceLanguageWhateverTheProcessLocale) {
  // The tests run in the C locale at Asia/Shanghai; the clock starts on Wednesday 15
  // November 2023 there.
  testing::TestEnvironment environment;
  struct Case {
    const char* language;
    const char* date;
    const char* today;
    const char* more;
    const char* less;
    Strings sheet;  // the editing sheet's title, subtitle and empty list
    const char* cancel;
  };
  const Case cases[] = {
      {"en",
       "Wednesday, November 15",
       "Today",
       "Show more",
       "Show less",
       {"Choose a Place", "天气", "No saved places in the app"},
       "Cancel"},
      {"zh-Hans",
       "11月15日星期三",
       "今天",
       "显示更多",
       "显示更少",
       {"选择地点", "天气", "App 中没有保存的地点"},
       "取消"},
      {"zh-Hant",
       "11月15日 星期三",
       "今天",
       "顯示更多",
       "顯示更少",
       {"選擇地點", "天气", "App 中沒有儲存的地點"},
       "取消"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    foundation::Bundle::setPreferredLocalizationForTesting(c.language);
    EXPECT_EQ(LockScreenViewController::make({})->dateText(), c.date);

    const auto today = TodayPageViewController::make({});
    today->loadViewIfNeeded();
    EXPECT_EQ(labelTexts(*today->view()), (std::vector<std::string>{c.today, c.date}));
    EXPECT_EQ(today->modeButton()->currentTitle(), c.more);
    today->setDisplayMode(true, 200);
    EXPECT_EQ(today->modeButton()->currentTitle(), c.less);

    // The widget's name is the extension's word, given as it is.
    const auto sheet = PlacePickerViewController::make("天气", {}, [](const intents::INObject*) {});
    sheet->loadViewIfNeeded();
    ASSERT_FALSE(sheet->view()->subviews().empty());
    EXPECT_EQ(labelTexts(*sheet->view()->subviews().front()), c.sheet);
    EXPECT_EQ(sheet->cancelButton()->currentTitle(), c.cancel);
  }
  foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
}

// How bright a colour looks, on 0...255.
double luma(ui::Color c) {
  return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) * 255;
}

// Whether device pixel (x, y) lies inside the shape a lock widget of `family` fills in `frame`
// (a circle, a rectangle rounded by a quarter of its height, a plain rectangle for the line of
// text) by at least `inset` pixels, at `scale` pixels a point.
bool insideShape(int x, int y, ui::Rect frame, WidgetFamily family, double scale, double inset) {
  const double px = (x + 0.5) / scale;
  const double py = (y + 0.5) / scale;
  const double margin = inset / scale;
  const double side = std::min(frame.width(), frame.height());
  const double radius = family == WidgetFamily::accessoryCircular      ? side / 2
                        : family == WidgetFamily::accessoryRectangular ? side / 4
                                                                       : 0;
  if (px < frame.minX() + margin || px > frame.maxX() - margin || py < frame.minY() + margin ||
      py > frame.maxY() - margin) {
    return false;
  }
  // Past the straight edges, the corner's arc decides.
  const double cx = std::clamp(px, frame.minX() + radius, frame.maxX() - radius);
  const double cy = std::clamp(py, frame.minY() + radius, frame.maxY() - radius);
  return std::hypot(px - cx, py - cy) <= radius - margin;
}

// The pixels of `surface` drawn at `scale` that lie well inside the shape of a lock widget of
// `family` in `frame` and are brighter than `bound`.
int brighterInShape(const render::Surface& surface, double scale, ui::Rect frame,
                    WidgetFamily family, double bound) {
  int count = 0;
  for (int y = static_cast<int>(frame.minY() * scale); y < frame.maxY() * scale; ++y) {
    for (int x = static_cast<int>(frame.minX() * scale); x < frame.maxX() * scale; ++x) {
      if (insideShape(x, y, frame, family, scale, 1.5) && luma(surface.pixel(x, y)) > bound) {
        ++count;
      }
    }
  }
  return count;
}

// The wallpaper's sky is drawn in bands that all lie below this brightness; its stars and moon
// all lie above it.
constexpr double kBrightestSky = 110;

// A lock widget's face is translucent between its marks (clear, or a dark halo around a text,
// or the veil inside a ring): whatever lies under the widget shows there. Laid over the sky
// with its stars, a star would shine through; the page must lay a starless sky under each
// widget, in its shape. So no pixel inside a widget's shape may be brighter than the face
// laid over the sky's brightest band.
TEST(LockScreenViewControllerTest, noStarShowsThroughAWidgetsTranslucentFace) {
  testing::TestEnvironment environment;
  std::vector<PlacedWidget> widgets(10);
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    widgets[i].id = std::to_string(i + 1);
    widgets[i].family = i == 0             ? WidgetFamily::accessoryInline
                        : (i - 1) % 3 == 0 ? WidgetFamily::accessoryRectangular
                                           : WidgetFamily::accessoryCircular;
  }
  const LockScreenLayout layout = layoutLockScreen(widgets);
  std::vector<std::pair<const PlacedWidget*, ui::Rect>> placed;
  for (const auto& widget : widgets) {
    const auto& frames = layout.accessories;
    auto found = std::find_if(frames.begin(), frames.end(),
                              [&](const auto& entry) { return entry.first == widget.id; });
    placed.emplace_back(&widget,
                        found != frames.end() ? found->second : layout.inlineWidget->second);
  }
  // Clear faces and faces under a dark halo, in turn.
  const ui::Color halo = ui::Color::rgba8(0x10, 0x12, 0x24, 102);
  auto faceOf = [&](std::size_t i) { return i % 2 == 0 ? ui::Color::rgba(0, 0, 0, 0) : halo; };

  for (const double scale : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    auto lock = LockScreenViewController::make({});
    auto window = ui::Window::make(ui::Window::sizeFor(ui::DeviceIdiom::phone));
    window->setRootViewController(lock);
    window->makeKeyAndVisible();
    render::ViewRenderer renderer({.scale = scale, .time = std::nullopt});

    // The bare sky has stars where the widgets go, or this would prove nothing.
    const render::Surface bare = renderer.render(*window);
    int starsUnderWidgets = 0;
    for (const auto& [widget, frame] : placed) {
      starsUnderWidgets += brighterInShape(bare, scale, frame, widget->family, kBrightestSky);
    }
    EXPECT_GT(starsUnderWidgets, 20 * scale * scale);

    lock->setWidgets(widgets);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const ui::Rect frame = placed[i].second;
      extensions::DrawnWidget picture;
      picture.scale = scale;
      picture.pixels = ui::Bitmap::rgba(static_cast<int>(frame.width() * scale),
                                        static_cast<int>(frame.height() * scale));
      const ui::Color face = faceOf(i);
      for (std::size_t p = 0; p < picture.pixels.data.size(); p += 4) {
        picture.pixels.data[p] = static_cast<std::uint8_t>(face.r * 255);
        picture.pixels.data[p + 1] = static_cast<std::uint8_t>(face.g * 255);
        picture.pixels.data[p + 2] = static_cast<std::uint8_t>(face.b * 255);
        picture.pixels.data[p + 3] = static_cast<std::uint8_t>(face.a * 255 + 0.5);
      }
      lock->showPicture(placed[i].first->id, picture);
    }
    const render::Surface shown = renderer.render(*window);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const auto& [widget, frame] = placed[i];
      SCOPED_TRACE("widget " + widget->id);
      const ui::Color face = faceOf(i);
      const double brightest = face.a * luma(face) + (1 - face.a) * kBrightestSky;
      EXPECT_EQ(brighterInShape(shown, scale, frame, widget->family, brightest), 0);
    }
  }
}

// The pixels around the glyphs of each text of `log` (device pixels of `surface` within a point
// of the text's ink, where no glyph lies) brighter than the sky.
int starsBesideTexts(const render::Surface& surface, const render::DrawingLog& log, double scale) {
  cairo_surface_t* glyphs = log.glyphPicture();
  if (!glyphs) return -1;
  cairo_surface_flush(glyphs);
  const unsigned char* data = cairo_image_surface_get_data(glyphs);
  const int stride = cairo_image_surface_get_stride(glyphs);
  int count = 0;
  for (const render::DrawingLog::Text& text : log.texts) {
    if (text.ink.isEmpty()) continue;
    const ui::Rect box = text.ink.inset({-scale, -scale, -scale, -scale});
    for (int y = static_cast<int>(box.minY()); y < box.maxY(); ++y) {
      for (int x = static_cast<int>(box.minX()); x < box.maxX(); ++x) {
        if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height()) continue;
        std::uint32_t glyph = 0;
        std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&glyph));
        if ((glyph & 0xFFFFFF) == 0 && luma(surface.pixel(x, y)) > kBrightestSky) {
          ++count;
        }
      }
    }
  }
  return count;
}

// No star of the wallpaper lies on a text laid straight on the sky (a star beside an "n" made
// the home screen's "Corvane" read "Corvaŋe"): the clock and date of the lock page, and the
// clock and widget names of the home page.
TEST(NightSkyTest, noStarLiesOnATextLaidOnTheSky) {
  testing::TestEnvironment environment;
  // The pages' pixel fonts, whose glyph pixels the log records.
  ASSERT_TRUE(render::installBundleFonts().ok());
  std::vector<PlacedWidget> widgets(4);
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    widgets[i].id = std::to_string(i + 1);
    widgets[i].kind = "TestWidget";
    widgets[i].family = i < 2 ? WidgetFamily::systemSmall : WidgetFamily::systemMedium;
  }
  auto home = HomeScreenViewController::make({});
  home->setWidgets(widgets, {{"TestWidget", "Corvane"}});
  auto lock = LockScreenViewController::make({});
  for (const std::shared_ptr<ui::ViewController>& page :
       std::vector<std::shared_ptr<ui::ViewController>>{home, lock}) {
    auto window = ui::Window::make(ui::Window::sizeFor(ui::DeviceIdiom::phone));
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    for (const double scale : {1.0, 2.0, 3.0}) {
      SCOPED_TRACE(scale);
      render::DrawingLog log;
      log.recordGlyphs();
      std::optional<render::Surface> shown;
      {
        render::DrawingLog::Scope scope(log);
        shown = render::ViewRenderer({.scale = scale, .time = std::nullopt}).render(*window);
      }
      EXPECT_FALSE(log.texts.empty());
      EXPECT_EQ(starsBesideTexts(*shown, log, scale), 0);
    }
  }
}

class LockScreenHostTest : public HostFixture {
 protected:
  void poll() { environment.advance(LiveActivityWatcher::kPollSeconds); }
};

TEST_F(LockScreenHostTest, theLockPageShowsItsAccessoriesAndFollowsTheAppsLiveActivity) {
  auto& center = system::LiveActivityCenter::shared();
  const auto activity = center.request("TestActivityAttributes", json::Value::object(),
                                       json::Value::object({{"text", "one"}}));
  ASSERT_TRUE(activity.ok());
  startHost("lock");
  ASSERT_TRUE(host->lockScreen());
  EXPECT_FALSE(host->homeScreen());
  const auto lock = host->lockScreen();

  // Only the accessory widget, round; kept under the lock page.
  const auto& placed = host->store().widgets("lock");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].kind, "TestAccessoryWidget");
  EXPECT_EQ(placed[0].family, WidgetFamily::accessoryCircular);
  EXPECT_FALSE(host->store().hasPage("home"));
  ASSERT_TRUE(lock->widgetView(placed[0].id));
  EXPECT_TRUE(lock->widgetView(placed[0].id)->image());
  window->tap(lock->widgetView(placed[0].id)->convertToView({36, 36}, nullptr));
  environment.runUntilIdle();
  EXPECT_EQ(opened, Strings{"corvane6499000001://"});

  // The app's activity: the card and the compact strip; a tap on the strip expands it.
  EXPECT_EQ(lock->cardTexts(), Strings{"card one"});
  EXPECT_FALSE(lock->cardView()->isHidden());
  EXPECT_EQ(lock->islandTexts(), (Strings{"lead one", "trail"}));
  EXPECT_FALSE(lock->islandExpanded());
  const double compactWidth = lock->islandView()->frame().width();
  window->tap(lock->islandView()->convertToView({5, 5}, nullptr));
  environment.runUntilIdle();
  EXPECT_TRUE(lock->islandExpanded());
  EXPECT_GT(lock->islandView()->frame().width(), compactWidth);
  EXPECT_TRUE(fs::exists(environment.deviceDir() / "shots" / "activity-lockScreen.png"));
  fs::create_directories(CORVANE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(render::renderToPng(*window, fs::path(CORVANE_TEST_OUTPUT_DIR) / "lock-screen.png"));

  // A new state from the app redraws it.
  center.update(activity->id, json::Value::object({{"text", "two"}}));
  environment.runUntilIdle();
  poll();
  environment.runUntilIdle();
  EXPECT_EQ(lock->cardTexts(), Strings{"card two"});

  // Ended, it goes.
  center.end(activity->id, std::nullopt, system::ActivityDismissalPolicy::Default);
  environment.runUntilIdle();
  poll();
  environment.runUntilIdle();
  EXPECT_TRUE(lock->cardTexts().empty());
  EXPECT_TRUE(lock->cardView()->isHidden());
  EXPECT_TRUE(lock->islandView()->isHidden());
}

// The lock page has no sheet of places: an edit a script asks for there is left alone (it used
// to reach for the home screen's sheet and stop the host).
TEST_F(LockScreenHostTest, anEditAskedOnTheLockPageIsLeftAlone) {
  installIntents();
  startHost("lock");
  const auto placed = host->store().widgets("lock");
  ASSERT_FALSE(placed.empty());
  host->editWidget(placed[0].id, "Kyoto");
  environment.runUntilIdle();
  EXPECT_TRUE(places->archives.empty());
  EXPECT_EQ(PlacedWidgetStore::load().widgets("lock"), placed);
}

}  // namespace
}  // namespace corvane::home

// Every home, chart and lock-screen widget face as drawn, in English and both Chinese scripts, with
// short and long values: nothing overprints in its layout (no two texts, no text and a picture
// it does not stand on), no ink leaves the widget's shape (its rounded corners clip), no gauge
// marker crowds a text, no temperature nor short place name is cut (nor a home widget's range in
// °F), every picture keeps its size in points at every scale, and every glyph pixel of a pixel
// font and every picture's pixel (the live activity's too) is a whole and even number of screen
// pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/charts/ChartWidgets.h"
#include "CorvaneHomeWidgetExtension/liveactivity/CorvaneLiveActivityWidget.h"
#include "CorvaneHomeWidgetExtension/lock/LockScreenWidgets.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherSampleData.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/WidgetRenderer.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"
#include "tests/support/LayoutOverlaps.h"
#include "tests/support/Legibility.h"

namespace corvane::widget {
namespace {

using render::DrawingLog;
using widgets::Environment;
using widgets::View;
using widgets::WidgetFamily;

struct Values {
  const char* name;
  const char* locale;
  CorvaneWidgetData data;
  // The home widgets show the day's range whole: it shrinks into the room its row has.
  bool rangeWhole = false;
};

CorvaneWidgetData record(std::string location, std::string phrase, std::string temperature,
                         std::string low, std::string high) {
  CorvaneWidgetData d;
  d.latitude = "62.0";
  d.longitude = "129.7";
  d.temperatureUint = "metric";
  d.location = d.city = std::move(location);
  d.weatherPhrase = std::move(phrase);
  d.temperature = d.feellike = std::move(temperature);
  d.tempMin = low;
  d.tempMax = high;
  d.temperatureRange = low + "~" + high;
  d.humidity = "100 %";
  d.rain = "100 % + 12.75";
  d.wind = "NNE 118";
  d.aqi = "487";
  d.icon = "031-cloudy-1";
  d.iconSFSymbols = "cloud.sun.rain";
  d.uv = "11";
  d.rainPop = "100";
  return d;
}

CorvaneWidgetData fahrenheit(CorvaneWidgetData d) {
  d.temperatureUint = "imperial";
  d.feellike = "120";
  return d;
}

const std::vector<Values>& valueSets() {
  static const std::vector<Values> sets = {
      {"short", "en", record("Tokyo", "Clear", "7", "3", "12")},
      {"two digits", "en", record("Tokyo", "Cloudy", "11", "7", "18")},
      {"cold", "en", record("Yakutsk", "Light Snow", "-39", "-39", "-24")},
      {"long", "en",
       record("Llanfairpwllgwyngyll", "Thunderstorm with Heavy Rain", "-104", "-118", "-100")},
      {"hot", "en", record("Death Valley", "Mostly Sunny", "126", "104", "131")},
      {"zh-Hans", "zh-Hans", record("乌鲁木齐", "雷阵雨伴有冰雹", "-39", "-39", "-24")},
      {"zh-Hant", "zh-Hant", record("烏魯木齊", "雷陣雨伴有冰雹", "104", "100", "108")},
      {"short name, hot", "zh-Hant", record("科威特", "大部多雲", "100", "80", "100")},
      {"fahrenheit", "zh-Hant", fahrenheit(record("科威特", "大部多雲", "100", "80", "100")), true},
      {"fahrenheit en", "en", fahrenheit(record("Kuwait", "Mostly Cloudy", "100", "80", "100")),
       true},
  };
  return sets;
}

struct Face {
  std::string name;
  WidgetFamily family;
  std::function<View(const CorvaneWidgetData&)> view;
};

std::vector<Face> faces() {
  std::vector<Face> list;
  for (int number = 1; number <= 10; ++number) {
    for (WidgetFamily family : {WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
                                WidgetFamily::accessoryInline}) {
      list.push_back(
          {"lock " + std::to_string(number) + " " + std::string(widgets::familyName(family)),
           family, [number, family](const CorvaneWidgetData& d) {
             return lockScreenFace(number, family, d);
           }});
    }
  }
  auto entry = [](const CorvaneWidgetData& d) {
    SimpleEntry e;
    e.date = 1'700'000'000;
    e.data = d;
    return e;
  };
  for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
    const std::string suffix = " " + std::string(widgets::familyName(family));
    list.push_back({"watch" + suffix, family, [entry](const CorvaneWidgetData& d) {
                      return CorvaneWatchHomeWidget().body().content(entry(d));
                    }});
    list.push_back({"simple" + suffix, family, [entry](const CorvaneWidgetData& d) {
                      return CorvaneSimpleHomeWidget().body().content(entry(d));
                    }});
    list.push_back({"home" + suffix, family, [entry](const CorvaneWidgetData& d) {
                      return CorvaneHomeWidget().body().content(entry(d));
                    }});
  }
  auto charted = [](const CorvaneWidgetData& d) {
    SimpleEntry e;
    e.date = 1'662'044'400;
    e.data = d;
    e.weather = WeatherSampleData::sampleWeather();
    return e;
  };
  for (ChartSeries series : {ChartSeries::hourly, ChartSeries::daily}) {
    const std::string name = series == ChartSeries::hourly ? "hourly" : "daily";
    list.push_back({"lock chart " + name, WidgetFamily::accessoryRectangular,
                    [charted, series](const CorvaneWidgetData& d) {
                      return View(makeLockScreenChartsEntryView(charted(d), series));
                    }});
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
      list.push_back({"chart " + name + " " + std::string(widgets::familyName(family)), family,
                      [charted, series](const CorvaneWidgetData& d) {
                        return View(makeWatchChartsEntryView(charted(d), series));
                      }});
    }
  }
  return list;
}

// The screens' scales: at each a pixel font may snap to another size, and lines fall on other
// device pixels.
constexpr double kScales[] = {1, 2, 3};

// The log of one face drawn at `scale`, and its picture.
struct Drawn {
  DrawingLog log;
  render::Surface surface;
  double scale;
};

Drawn draw(const Face& face, const Values& values, double scale, bool glyphs = false) {
  Environment environment = Environment::forFamily(face.family);
  environment.locale = values.locale;
  if (widgets::isAccessory(face.family)) {
    environment.widgetRenderingMode = widgets::WidgetRenderingMode::vibrant;
  }
  render::WidgetRenderer renderer(scale);
  DrawingLog log;
  if (glyphs) log.recordGlyphs();
  DrawingLog::Scope scope(log);
  render::Surface surface = renderer.renderWidget(face.view(values.data), environment);
  return {std::move(log), std::move(surface), scale};
}

// The live activity with the values: its lock-screen card and the island's expanded, compact
// and minimal presentations, each named.
std::vector<std::pair<std::string, Drawn>> drawActivity(const Values& values, double scale,
                                                        bool glyphs = false) {
  ActivityAttributes::ContentState state;
  state.location = state.city = values.data.location;
  state.temperature = state.feellike = values.data.temperature;
  state.temperatureRange = values.data.tempMin + " ~ " + values.data.tempMax;
  state.weatherPhrase = values.data.weatherPhrase;
  state.humidity = values.data.humidity;
  state.rain = values.data.rain;
  state.wind = values.data.wind;
  state.uv = values.data.uv;
  state.aqi = values.data.aqi;
  state.icon = values.data.icon;
  state.temperatureUint = values.data.temperatureUint;
  const ActivityContext context{state, {}};
  const widgets::DynamicIsland island = corvaneDynamicIsland(context);
  std::vector<std::pair<std::string, Drawn>> drawn;
  for (const auto& [presentation, name] :
       {std::pair{widgets::ActivityPresentation::lockScreen, "card"},
        std::pair{widgets::ActivityPresentation::expanded, "expanded"},
        std::pair{widgets::ActivityPresentation::compact, "compact"},
        std::pair{widgets::ActivityPresentation::minimal, "minimal"}}) {
    Environment environment = widgets::activityEnvironment(presentation, Environment{});
    environment.locale = values.locale;
    render::WidgetRenderer renderer(scale);
    Drawn one{DrawingLog{}, render::Surface(1, 1), scale};
    if (glyphs) one.log.recordGlyphs();
    {
      DrawingLog::Scope scope(one.log);
      one.surface =
          presentation == widgets::ActivityPresentation::lockScreen
              ? renderer.renderActivityCard(LockScreenLiveActivityView{context}, environment)
              : renderer.renderDynamicIsland(island, presentation, environment);
    }
    drawn.emplace_back(std::string("live activity ") + name, std::move(one));
  }
  return drawn;
}

std::string describe(const DrawingLog::Text& text, double scale) {
  const ui::Rect r = text.ink;
  return "\"" + text.string + "\" ink (" + std::to_string(r.x() / scale) + ", " +
         std::to_string(r.y() / scale) + ", " + std::to_string(r.width() / scale) + " × " +
         std::to_string(r.height() / scale) + ")";
}

// A gauge's marker (its dark ring included) closer than two points to a text's ink reads as a
// part of the text: a last digit, or a stroke through it.
bool crowds(ui::Rect marker, ui::Rect ink, double scale) {
  const double gap = 2 * scale;
  return marker.inset({-gap, -gap, -gap, -gap}).intersects(ink);
}

// Whether ink (in device pixels) lies within the shape that clips the widget: its corners
// inside the rounded rectangle or circle.
bool inside(ui::Rect ink, WidgetFamily family, double scale) {
  for (double x : {ink.minX(), ink.maxX()}) {
    for (double y : {ink.minY(), ink.maxY()}) {
      if (!render::WidgetRenderer::shapeContains(family, {x / scale, y / scale})) return false;
    }
  }
  return true;
}

// The temperature as a face shows it, alone or with a degree sign. Cut, it would read as
// another temperature, or as "…". (A day's range beside it may still be cut where a row has no
// room for it at any readable size.)
bool readsAsTemperature(const std::string& shown, const CorvaneWidgetData& data) {
  return shown == data.temperature || shown == data.temperature + "°";
}

// A place name of three characters or fewer fits every face that shows it, beside a range with
// a three-digit end too.
bool shortPlaceName(const std::string& shown, const CorvaneWidgetData& data) {
  const auto characters = std::count_if(shown.begin(), shown.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return shown == data.location && characters <= 3;
}

// A face on the home screen, which has room for the day's range beside the feels-like reading.
bool homeFace(const std::string& face) {
  return face.starts_with("watch ") || face.starts_with("simple ") || face.starts_with("home ");
}

class WidgetFacesDrawnTest : public test::ExtensionTest {};

// A face that fails is written out to look at (build/test-output/widget-extension/faces).
void keepPicture(const Drawn& drawn, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(CORVANE_TEST_OUTPUT_DIR) / "faces";
  std::filesystem::create_directories(dir);
  std::string file = name;
  for (char& c : file) {
    if (c == ' ' || c == ',' || c == '@') c = '-';
  }
  const auto picture = dir / (file + ".png");
  EXPECT_TRUE(drawn.surface.writePng(picture).ok());
  EXPECT_TRUE(drawn.log.writeBeside(picture, drawn.scale).ok());
}

// One case per value set, so that the faces are drawn on as many cores as the suite's shards.
class WidgetFacesWithValues : public WidgetFacesDrawnTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(WidgetFacesWithValues, nothingOverprintsNorLeavesTheWidget) {
  const Values& values = valueSets()[GetParam()];
  for (const double scale : kScales) {
    const std::string suffix =
        ", " + std::string(values.name) + ", @" + std::to_string(static_cast<int>(scale)) + "x";
    for (const Face& face : faces()) {
      const std::string name = face.name + suffix;
      SCOPED_TRACE(name);
      const Drawn drawn = draw(face, values, scale);
      std::vector<std::string> faults =
          corvane::test::layoutOverlaps(json::parse(drawn.log.layoutJson(scale)));
      const auto& texts = drawn.log.texts;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].ink.isEmpty()) continue;
        const std::string text = describe(texts[i], scale);
        if (!inside(texts[i].ink, face.family, scale)) {
          faults.push_back(text + " leaves the widget");
        }
        if (texts[i].cut && (readsAsTemperature(texts[i].string, values.data) ||
                             shortPlaceName(texts[i].string, values.data))) {
          faults.push_back(text + " is cut");
        }
        if (texts[i].cut && values.rangeWhole && homeFace(face.name) &&
            texts[i].string == values.data.temperatureRange) {
          faults.push_back(text + " is cut");
        }
        for (const DrawingLog::Mark& mark : drawn.log.marks) {
          if (crowds(mark.rect, texts[i].ink, scale)) {
            faults.push_back("a gauge marker crowds " + text);
          }
        }
      }
      for (const std::string& fault : faults) ADD_FAILURE() << fault;
      if (!faults.empty()) keepPicture(drawn, name);
    }
    // The live activity's card and island: nothing overprints either.
    for (const auto& [presentation, drawn] : drawActivity(values, scale)) {
      const std::string name = presentation + suffix;
      SCOPED_TRACE(name);
      const auto faults = corvane::test::layoutOverlaps(json::parse(drawn.log.layoutJson(scale)));
      for (const std::string& fault : faults) ADD_FAILURE() << fault;
      if (!faults.empty()) keepPicture(drawn, name);
    }
  }
}

// Every face and the live activity's card and island, checked as they are drawn: every text in
// a pixel font is drawn at a whole multiple of its face's grid, its glyph pixels are all the
// same whole number of screen pixels, and every picture's pixels are whole points, as a text
// pixel is. A picture with a fault is written to the legibility pictures with its layout and
// glyphs, to look at.
TEST_P(WidgetFacesWithValues, glyphPixelsAreWholeAndEven) {
  const Values& values = valueSets()[GetParam()];
  const auto dir = corvane::test::legibilityPicturesDir("widgets");
  auto fileName = [](std::string name) {
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    return name + ".png";
  };
  auto check = [&](const std::string& name, const Drawn& drawn) {
    const auto faults =
        corvane::test::glyphPixelFaults(name, drawn.log, drawn.scale, render::FontMap::current());
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    if (faults.empty()) return;
    EXPECT_EQ(
        corvane::test::keepPicture(dir / fileName(name), drawn.surface, drawn.log, drawn.scale),
        "");
  };
  for (const double scale : kScales) {
    const std::string suffix =
        ", " + std::string(values.name) + ", @" + std::to_string(static_cast<int>(scale)) + "x";
    // Each picture is checked as soon as it is drawn, and let go. At 1× a glyph pixel is a
    // screen pixel: only the faces and sizes need checking there.
    const bool glyphs = scale > 1;
    for (const Face& face : faces()) check(face.name + suffix, draw(face, values, scale, glyphs));
    for (const auto& [presentation, drawn] : drawActivity(values, scale, glyphs)) {
      check(presentation + suffix, drawn);
    }
  }
}

// The value set's name as a test name: letters, digits and underscores.
std::string valueSetName(const ::testing::TestParamInfo<std::size_t>& set) {
  std::string name = valueSets()[set.param].name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryValueSet, WidgetFacesWithValues,
                         ::testing::Range<std::size_t>(0, valueSets().size()), valueSetName);

// A picture keeps its size in points at every scale, each of its pixels a whole number of
// points: the composition is the same at 1×, 2× and 3×.
TEST_F(WidgetFacesDrawnTest, picturesKeepTheirSizeInPointsAtEveryScale) {
  for (const Face& face : faces()) {
    std::vector<DrawingLog::Picture> atOne;
    for (const double scale : kScales) {
      SCOPED_TRACE(face.name + " @" + std::to_string(static_cast<int>(scale)) + "x");
      const Drawn drawn = draw(face, valueSets().front(), scale);
      if (scale == 1) atOne = drawn.log.pictures;
      ASSERT_EQ(drawn.log.pictures.size(), atOne.size());
      for (std::size_t i = 0; i < atOne.size(); ++i) {
        const DrawingLog::Picture& picture = drawn.log.pictures[i];
        SCOPED_TRACE(picture.name);
        const double across = picture.rect.width() / scale / picture.pixelWidth;
        EXPECT_GE(across, 1);
        EXPECT_NEAR(across, std::round(across), 1e-9);
        EXPECT_NEAR(picture.rect.height() / scale / picture.pixelHeight, across, 1e-9);
        EXPECT_DOUBLE_EQ(picture.rect.width() / scale, atOne[i].rect.width());
        // Its corner on a device pixel: within half a point of where it lies at 1×.
        EXPECT_NEAR(picture.rect.x() / scale, atOne[i].rect.x(), 0.5);
        EXPECT_NEAR(picture.rect.y() / scale, atOne[i].rect.y(), 0.5);
      }
    }
  }
}

}  // namespace
}  // namespace corvane::widget

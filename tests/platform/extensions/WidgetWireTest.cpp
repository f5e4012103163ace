#include "platform/extensions/WidgetWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::extensions {
namespace {

json::Value pictureHeader(double width, double height) {
  return json::Value::object({{"width", width}, {"height", height}, {"date", 1700000000.0}});
}

TEST(WidgetWireTest, aPictureIsTakenOnlyWithinItsFamilysSizeAndWithItsPixels) {
  // A small widget is 158 points square; at scale 2, 316 pixels.
  const ui::Size small = widgets::familySize(widgets::WidgetFamily::systemSmall);
  const struct {
    const char* what;
    double width;
    double height;
    std::size_t payloadBytes;
    bool accepted;
  } cases[] = {
      {"the family's size", 316, 316, 316 * 316 * 4, true},
      {"smaller", 10, 20, 10 * 20 * 4, true},
      {"16,384 square, announced", 16384, 16384, 4, false},
      {"one column too wide", 318, 316, 318 * 316 * 4, false},
      {"pixels missing", 316, 316, 316 * 316 * 4 - 1, false},
      {"no pixels at all", 0, 0, 0, false},
      {"half a pixel", 10.5, 20, 10 * 20 * 4, false},
      {"negative", -4, 20, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto drawn = drawnWidgetFromReply(pictureHeader(c.width, c.height),
                                      std::vector<std::uint8_t>(c.payloadBytes), small, 2);
    ASSERT_EQ(drawn.ok(), c.accepted);
    if (!drawn) continue;
    EXPECT_EQ(drawn->pixels.width, static_cast<int>(c.width));
    EXPECT_EQ(drawn->pixels.bytesPerRow, static_cast<int>(c.width) * 4);
    EXPECT_EQ(drawn->pixels.data.size(), c.payloadBytes);
  }
}

TEST(WidgetWireTest, aLayoutIsTakenOnlyWithinItsBoundsAndOfItsForm) {
  const ui::Size small = widgets::familySize(widgets::WidgetFamily::systemSmall);
  auto item = [](std::string text, json::Value frame) {
    return json::Value::object({{"text", std::move(text)},
                                {"frame", std::move(frame)},
                                {"ink", json::Value::array({12, 11, 40, 14})}});
  };
  const json::Value aFrame = json::Value::array({10, 8, 60, 20});
  json::Value tooMany = json::Value::array();
  for (std::size_t i = 0; i <= kMaxLayoutTexts; ++i) tooMany.append(item("21°", aFrame));
  const struct {
    const char* what;
    json::Value layout;
    bool accepted;
  } cases[] = {
      {"absent", json::Value(), true},
      {"empty", json::Value::array(), true},
      {"one text", json::Value::array({item("Kyoto", aFrame)}), true},
      {"one text too many", tooMany, false},
      {"a text past its length",
       json::Value::array({item(std::string(kMaxLayoutTextBytes + 1, 'x'), aFrame)}), false},
      {"a frame of three numbers",
       json::Value::array({item("Kyoto", json::Value::array({1, 2, 3}))}), false},
      {"a frame of negative width",
       json::Value::array({item("Kyoto", json::Value::array({1, 2, -3, 4}))}), false},
      {"a frame of text", json::Value::array({item("Kyoto", json::Value::array({"1", 2, 3, 4}))}),
       false},
      {"not a list", json::Value::object(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json::Value header = pictureHeader(2, 2);
    if (!c.layout.isNull()) header.set("layout", c.layout);
    auto drawn = drawnWidgetFromReply(header, std::vector<std::uint8_t>(2 * 2 * 4), small, 2);
    ASSERT_EQ(drawn.ok(), c.accepted);
    if (!drawn) continue;
    EXPECT_EQ(drawn->layout.texts.size(), c.layout.size());
    for (const auto& text : drawn->layout.texts) {
      EXPECT_EQ(text.frame, ui::Rect::make(10, 8, 60, 20));
      EXPECT_EQ(text.ink, ui::Rect::make(12, 11, 40, 14));
    }
  }
}

}  // namespace
}  // namespace corvane::extensions

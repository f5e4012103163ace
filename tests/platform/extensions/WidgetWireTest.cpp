/*
 * Checks that drawnWidgetFromReply takes a reply's header and pixel payload only when they fit a
 * widget family's size at the given scale, and only when the optional "layout" and "layoutImages"
 * lists keep within their counts, lengths and form. Each test walks a table of cases under
 * SCOPED_TRACE, first asserts whether the reply was accepted, and only for accepted ones checks
 * what was built from it.
 */
#include "platform/extensions/WidgetWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::extensions {
namespace {

// The date is the same for every case and no check looks at it; only width and height vary.
json::Value pictureHeader(double width, double height) {
  return json::Value::object({{"width", width}, {"height", height}, {"date", 1700000000.0}});
}

TEST(WidgetWireTest, aPictureIsTakenOnlyWithinItsFamilysSizeAndWithItsPixels) {
  // A small widget is 158 points square; at scale 2, 316 pixels.
  const ui::Size small = widgets::familySize(widgets::WidgetFamily::systemSmall);
  // At scale 2 the small family allows 316 × 316 pixels. "One column too wide" is 318 = 159 points
  // × 2, one point past the family. The 16,384 case announces a huge size while sending only 4
  // bytes, so it is past the family either way. "Half a pixel" sends a matching payload for 10 ×
  // 20 yet is refused for its fractional width.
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
    // Acceptance is asserted before anything is read from the result, and refused cases are
    // skipped because they have nothing to inspect.
    ASSERT_EQ(drawn.ok(), c.accepted);
    if (!drawn) continue;
    EXPECT_EQ(drawn->pixels.width, static_cast<int>(c.width));
    // Four bytes per pixel with rows packed back to back, so a 10-pixel row takes 40 bytes.
    EXPECT_EQ(drawn->pixels.bytesPerRow, static_cast<int>(c.width) * 4);
    EXPECT_EQ(drawn->pixels.data.size(), c.payloadBytes);
  }
}

TEST(WidgetWireTest, aLayoutIsTakenOnlyWithinItsBoundsAndOfItsForm) {
  const ui::Size small = widgets::familySize(widgets::WidgetFamily::systemSmall);
  // An item of "layout" (key "text") or of "layoutImages" (key "image").
  auto item = [](const char* key, std::string name, json::Value frame) {
    return json::Value::object({{key, std::move(name)},
                                {"frame", std::move(frame)},
                                {"ink", json::Value::array({12, 11, 40, 14})}});
  };
  const json::Value aFrame = json::Value::array({10, 8, 60, 20});
  json::Value tooManyTexts = json::Value::array();
  // The loop runs through kMaxLayoutTexts inclusive, so it builds exactly one item past the limit;
  // the picture loop below does the same.
  for (std::size_t i = 0; i <= kMaxLayoutTexts; ++i)
    tooManyTexts.append(item("text", "21°", aFrame));
  json::Value tooManyImages = json::Value::array();
  for (std::size_t i = 0; i <= kMaxLayoutImages; ++i) {
    tooManyImages.append(item("image", "031-sun", aFrame));
  }
  // One byte past kMaxLayoutTextBytes; it is used both as a text and as a picture name.
  const std::string tooLong(kMaxLayoutTextBytes + 1, 'x');
  const struct {
    const char* what;
    json::Value texts;
    json::Value images;
    bool accepted;
  } cases[] = {
      {"absent", json::Value(), json::Value(), true},
      {"empty", json::Value::array(), json::Value::array(), true},
      {"one text", json::Value::array({item("text", "Kyoto", aFrame)}), json::Value(), true},
      {"a text and a picture", json::Value::array({item("text", "Kyoto", aFrame)}),
       json::Value::array({item("image", "031-sun", aFrame)}), true},
      {"one text too many", tooManyTexts, json::Value(), false},
      {"one picture too many", json::Value(), tooManyImages, false},
      {"a text past its length", json::Value::array({item("text", tooLong, aFrame)}), json::Value(),
       false},
      {"a picture's name past its length", json::Value(),
       json::Value::array({item("image", tooLong, aFrame)}), false},
      {"a picture without a name", json::Value(),
       json::Value::array({item("text", "031-sun", aFrame)}), false},
      {"a frame of three numbers",
       json::Value::array({item("text", "Kyoto", json::Value::array({1, 2, 3}))}), json::Value(),
       false},
      {"a frame of negative width",
       json::Value::array({item("text", "Kyoto", json::Value::array({1, 2, -3, 4}))}),
       json::Value(), false},
      {"a picture's frame of text", json::Value(),
       json::Value::array({item("image", "031-sun", json::Value::array({"1", 2, 3, 4}))}), false},
      {"not a list", json::Value::object(), json::Value(), false},
      {"pictures not a list", json::Value(), json::Value::object(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A 2 × 2 picture with its full 16 bytes is always acceptable, so only the layout decides each
    // case.
    json::Value header = pictureHeader(2, 2);
    // Null stands for "absent", so those keys are left out of the header altogether rather than
    // set to null.
    if (!c.texts.isNull()) header.set("layout", c.texts);
    if (!c.images.isNull()) header.set("layoutImages", c.images);
    auto drawn = drawnWidgetFromReply(header, std::vector<std::uint8_t>(2 * 2 * 4), small, 2);
    ASSERT_EQ(drawn.ok(), c.accepted);
    if (!drawn) continue;
    EXPECT_EQ(drawn->layout.texts.size(), c.texts.size());
    EXPECT_EQ(drawn->layout.pictures.size(), c.images.size());
    // Every accepted item was built from aFrame and the same ink, so each one must come back as
    // those rectangles, read in the order x, y, width, height.
    for (const auto& text : drawn->layout.texts) {
      EXPECT_EQ(text.frame, ui::Rect::make(10, 8, 60, 20));
      EXPECT_EQ(text.ink, ui::Rect::make(12, 11, 40, 14));
    }
    for (const auto& picture : drawn->layout.pictures) {
      EXPECT_EQ(picture.name, "031-sun");
      EXPECT_EQ(picture.rect, ui::Rect::make(10, 8, 60, 20));
      EXPECT_EQ(picture.ink, ui::Rect::make(12, 11, 40, 14));
    }
  }
}

}  // namespace
}  // namespace corvane::extensions

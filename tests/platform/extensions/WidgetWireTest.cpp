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

}  // namespace
}  // namespace corvane::extensions

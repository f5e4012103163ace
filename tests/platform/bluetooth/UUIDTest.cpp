/*
 * Checks that UUID::parse takes four- and eight-digit hex and the dashed 36-character form,
 * ignoring case, and refuses anything else. A full UUID on the base shown below is displayed as
 * its four upper-case digits, and other full UUIDs are shown whole. The test also expects a short
 * spelling and the matching full spelling to compare equal.
 */
#include "platform/bluetooth/UUID.h"

#include <gtest/gtest.h>

namespace corvane::bluetooth {
namespace {

TEST(UUIDTest, shortAndFullFormsName) {
  struct Case {
    const char* text;
    const char* shown;  // nullptr: not a UUID
  };
  const Case cases[] = {
      {"FFE0", "FFE0"},
      {"ffe1", "FFE1"},
      {"0000ffe1-0000-1000-8000-00805F9B34FB", "FFE1"},
      {"1234ABCD", "1234ABCD"},
      {"6e400001-b5a3-f393-e0a9-e50e24dcca9e", "6E400001-B5A3-F393-E0A9-E50E24DCCA9E"},
      {"", nullptr},
      {"FFE", nullptr},
      {"FFG0", nullptr},
      {"0000ffe1-0000-1000-8000-00805f9b34f", nullptr},
      {"0000ffe1+0000-1000-8000-00805f9b34fb", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto uuid = UUID::parse(c.text);
    ASSERT_EQ(uuid.has_value(), c.shown != nullptr);
    if (uuid) {
      EXPECT_EQ(uuid->uuidString(), c.shown);
    }
  }
  // The short form and its full spelling name one UUID, whatever case each uses.
  EXPECT_EQ(UUID("FFE0"), *UUID::parse("0000FFE0-0000-1000-8000-00805f9b34fb"));
  EXPECT_EQ(UUID("ffe0").fullString(), "0000ffe0-0000-1000-8000-00805f9b34fb");
  EXPECT_NE(UUID("FFE0"), UUID("FFE1"));
}

}  // namespace
}  // namespace corvane::bluetooth

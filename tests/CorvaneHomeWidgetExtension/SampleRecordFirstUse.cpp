// The sample record is made once, at its first use in a process. This program is the only one
// that asks for it before anything else does, so the first use is the test's own.

#include <gtest/gtest.h>

#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

namespace corvane::widget {
namespace {

class SampleRecordTest : public test::ExtensionTest {};

TEST_F(SampleRecordTest, isMadeOnceFromTheAppGroupOfItsFirstUse) {
  setAppPlace("35.6", "139.7", "Tokyo", "imperial");
  const CorvaneWidgetData& sample = sampleWidgetData();
  EXPECT_EQ(sample.location, "Tokyo");
  EXPECT_EQ(sample.city, "Tokyo");
  EXPECT_EQ(sample.latitude, "35.6");
  EXPECT_EQ(sample.longitude, "139.7");
  EXPECT_EQ(sample.temperatureUint, "imperial");
  EXPECT_EQ(sample.humidity, "40%");  // no blank, unlike a provider's record
  EXPECT_EQ(sample.rain, "10% + 0.0");
  EXPECT_EQ(sample.weatherPhrase, "Sunny");
  setAppGroup("location", "Osaka");
  EXPECT_EQ(&sampleWidgetData(), &sample);
  EXPECT_EQ(sampleWidgetData().location, "Tokyo");
}

}  // namespace
}  // namespace corvane::widget

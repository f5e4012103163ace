/*
 * Tests Geocoder::make with its installable factory, and FakeGeocoder, which queues reverseGeocode
 * requests until succeed or fail answers them oldest first. Completions run on a later main-loop
 * turn, never inside the call, so each test runs env.runUntilIdle before looking at answers.
 */
#include "platform/location/Geocoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::location {
namespace {

// One completion call; tests check which of the two optionals is set.
struct GeocoderAnswer {
  std::optional<std::vector<Placemark>> placemarks;
  std::optional<foundation::Error> error;
};

class GeocoderTest : public ::testing::Test {
 protected:
  // The lambda holds the vector by reference, so the vector must outlive any pending request; here
  // each lives in the test body that runs the loop.
  Geocoder::Completion record(std::vector<GeocoderAnswer>& into) {
    return [&into](auto placemarks, auto error) {
      into.push_back({std::move(placemarks), std::move(error)});
    };
  }

  testing::TestEnvironment env;
};

TEST_F(GeocoderTest, withoutAFactoryEveryRequestFailsLater) {
  std::vector<GeocoderAnswer> answers;
  // With no factory installed, make still returns a geocoder, and its requests fail with
  // Unavailable.
  Geocoder::make()->reverseGeocode(39.9, 116.4, "en", record(answers));
  EXPECT_TRUE(answers.empty());  // never inside the call
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].placemarks);
  ASSERT_TRUE(answers[0].error);
  EXPECT_EQ(answers[0].error->kind, foundation::ErrorKind::Unavailable);
}

TEST_F(GeocoderTest, installedFactoryMakesEveryGeocoder) {
  auto fake = std::make_shared<FakeGeocoder>();
  Geocoder::setFactory([fake] { return fake; });
  EXPECT_EQ(Geocoder::make(), fake);
  // An empty factory uninstalls the fake, so make stops returning it and later tests are
  // untouched.
  Geocoder::setFactory({});
  EXPECT_NE(Geocoder::make(), fake);
}

TEST_F(GeocoderTest, fakeAnswersPendingRequestsInOrderOnTheMainLoop) {
  FakeGeocoder fake;
  std::vector<GeocoderAnswer> first, second;
  fake.reverseGeocode(1.5, 2.5, "zh-Hans", record(first));
  fake.reverseGeocode(3.0, 4.0, "en", record(second));
  ASSERT_EQ(fake.requests().size(), 2u);
  EXPECT_EQ(fake.requests()[0].latitude, 1.5);
  EXPECT_EQ(fake.requests()[0].longitude, 2.5);
  EXPECT_EQ(fake.requests()[0].language, "zh-Hans");
  EXPECT_EQ(fake.pendingCount(), 2u);

  const Placemark tokyo{"Tokyo Tower", "Shiba-koen", "Minato", "Japan"};
  // Each answer goes to the oldest pending request, and once none are left an answer returns
  // false.
  EXPECT_TRUE(fake.succeed({tokyo}));
  EXPECT_TRUE(fake.fail("offline"));
  EXPECT_FALSE(fake.succeed({}));  // nothing left to answer
  EXPECT_TRUE(first.empty());
  env.runUntilIdle();

  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].placemarks, std::vector<Placemark>{tokyo});
  EXPECT_FALSE(first[0].error);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].error->message, "offline");

  // With automatic answers on, a new request is answered without waiting in the queue, so
  // pendingCount stays 0. Its completion still waits for the loop.
  fake.answerAutomatically(std::vector<Placemark>{});
  std::vector<GeocoderAnswer> third;
  fake.reverseGeocode(0, 0, "en", record(third));
  EXPECT_EQ(fake.pendingCount(), 0u);
  env.runUntilIdle();
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].placemarks, std::vector<Placemark>{});
}

}  // namespace
}  // namespace corvane::location

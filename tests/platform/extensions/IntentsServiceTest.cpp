/*
 * Checks that IntentsService keeps an options reply small enough for one frame, however many
 * options a provider offers. ManyPlaces answers synchronously with count places, each name
 * doubling as its identifier. The reply must hold the first places in order, stay within
 * kMaxOptionsBytes, and log one line saying how many were dropped, or nothing when all fit.
 */
#include "platform/extensions/IntentsService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::extensions {
namespace {

// Offers `count` places named "Place <n>" with a long tail, identifier and name alike.
class ManyPlaces final : public intents::ConfigurationOptionsProvider {
 public:
  explicit ManyPlaces(std::size_t count) : count_(count) {}
  void provideOptions(std::string_view, std::string_view, OptionsCompletion completion) override {
    std::vector<intents::INObject> places;
    for (std::size_t i = 0; i < count_; ++i) {
      // The 40-dot tail makes each option long, so 20,000 of them surely pass the bound.
      const std::string name = "Place " + std::to_string(i) + std::string(40, '.');
      places.emplace_back(name, name);
    }
    completion(std::move(places));
  }

 private:
  std::size_t count_;
};

// However many places a handler offers, the reply is one message the host can take: the first
// places, in order, as far as the bound goes.
TEST(IntentsServiceTest, aReplyHoldsTheFirstPlacesThatFitOneMessage) {
  testing::TestEnvironment env;
  const struct {
    std::size_t offered;
    bool allFit;
  } cases[] = {{100, true}, {20'000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    foundation::ConsoleCapture console;
    std::optional<ReplyResult> answer;
    // The service is a temporary, so the test needs handle to call back before the statement ends;
    // answer is checked on the next line.
    IntentsService(std::make_shared<ManyPlaces>(c.offered))
        .handle("options", json::Value::object(),
                ReplyCallback([&answer](ReplyResult result) { answer = std::move(result); }));
    ASSERT_TRUE(answer && answer->ok());
    const json::Value options = (*answer)->result["options"];
    ASSERT_GT(options.size(), 0u);
    // The last kept option is "Place n-1" when n are kept, so the kept options are a prefix in the
    // offered order.
    EXPECT_EQ(options[options.size() - 1]["displayString"].asText(),
              "Place " + std::to_string(options.size() - 1) + std::string(40, '.'));
    EXPECT_LE(options.renderCompact()->size(), IntentsService::kMaxOptionsBytes);
    Message message;
    message.header = json::Value::object({{"id", 1}, {"result", (*answer)->result}});
    // The reply, put into a message header, still encodes as a frame.
    EXPECT_TRUE(encodeFrame(message));
    if (c.allFit) {
      EXPECT_EQ(options.size(), c.offered);
      EXPECT_TRUE(console.lines().empty());
    } else {
      // If 15,000 of 20,000 were kept, the line reads "intents: 5000 options left out, past what
      // one reply holds".
      EXPECT_EQ(console.lines(),
                std::vector<std::string>{"intents: " + std::to_string(c.offered - options.size()) +
                                         " options left out, past what one reply holds"});
    }
  }
}

}  // namespace
}  // namespace corvane::extensions

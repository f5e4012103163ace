// The extension's timelines as the host asks for them: the widgets service over the extension's
// own bundle and provider, the service answering through a scripted transport. A widget asked
// for two timelines keeps the newer one's weather, whatever order the answers come in; the
// host tells the provider which of its timelines no longer count.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "CorvaneHomeWidgetExtension/CorvaneHomeWidgetBundle.h"
#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "platform/extensions/WidgetBundleService.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

namespace corvane::widget {
namespace {

using json::Value;

class ExtensionTimelinesTest : public test::ExtensionTest {
 protected:
  ExtensionTimelinesTest() {
    setAppPlace("31.2", "121.5", "Shanghai", "metric");
    Provider::setSharedHttpClient(std::make_shared<net::HttpClient>(transport));
  }
  ~ExtensionTimelinesTest() override { Provider::setSharedHttpClient(nullptr); }

  // Asks for a timeline of placed widget `widget`; its reply lands in `slot`.
  void askTimeline(const char* widget, std::optional<extensions::ReplyResult>& slot) {
    service->handle("timeline",
                    Value::object({{"widget", widget},
                                   {"kind", "CorvaneSimpleHomeWidget"},
                                   {"family", "systemSmall"},
                                   {"configuration", ""}}),
                    extensions::ReplyCallback(
                        [&slot](extensions::ReplyResult result) { slot = std::move(result); }));
  }
  void respond(std::size_t request, const std::string& body) {
    transport->respond(request, 200, body);
    env.runUntilIdle();
  }
  // The texts entry 0 of `timeline` of `widget` draws.
  std::string drawnTexts(const char* widget, const extensions::ReplyResult& timeline) {
    std::optional<extensions::ReplyResult> drawn;
    service->handle(
        "draw",
        Value::object({{"widget", widget},
                       {"timeline", timeline->result["timeline"]},
                       {"entry", 0},
                       {"appearance", extensions::toJson(extensions::WidgetAppearance{})}}),
        extensions::ReplyCallback(
            [&drawn](extensions::ReplyResult result) { drawn = std::move(result); }));
    env.runUntilIdle();
    if (!drawn || !*drawn) return "<not drawn>";
    std::string texts;
    for (const Value& text : (*drawn)->result["texts"].asArray()) texts += text.asText() + "|";
    return texts;
  }

  std::shared_ptr<net::FakeHttpTransport> transport = std::make_shared<net::FakeHttpTransport>();
  std::shared_ptr<extensions::WidgetBundleService> service =
      std::make_shared<extensions::WidgetBundleService>(
          std::make_shared<CorvaneHomeWidgetBundle>());
};

TEST_F(ExtensionTimelinesTest, theNewerTimelineKeepsItsWeatherWhenTheOlderIsAnsweredLast) {
  const std::string token = R"({"access_token":"tok"})";
  std::optional<extensions::ReplyResult> older;
  std::optional<extensions::ReplyResult> newer;
  std::optional<extensions::ReplyResult> other;
  // Asks for one place share the refresh under way, so the device moves between the asks:
  // each ask is a refresh of its own, and the older one can be answered last.
  askTimeline("w1", older);  // request 0: its token
  setAppPlace("35.0", "135.8", "Kyoto", "metric");
  askTimeline("w1", newer);  // request 1
  setAppPlace("43.1", "141.4", "Sapporo", "metric");
  askTimeline("w2", other);  // request 2: another widget, untouched by the two
  respond(1, token);         // request 3: the newer weather
  respond(0, token);         // request 4: the older weather
  respond(2, token);         // request 5: the other widget's weather
  ASSERT_EQ(transport->requestCount(), 6u);

  respond(3,
          test::encryptedDocument(test::weatherDocument(30)));  // request 6: the newer air quality
  respond(6, test::encryptedDocument(test::firstAirQualityDocument(57)));
  ASSERT_TRUE(newer && *newer);
  respond(4, test::encryptedDocument(test::weatherDocument(-5)));  // the older weather, last
  respond(5,
          test::encryptedDocument(test::weatherDocument(18)));  // request 7: the other air quality
  respond(7, test::encryptedDocument(test::firstAirQualityDocument(9)));

  // The older refresh took nothing and asked for no air quality; its timeline is not kept.
  EXPECT_TRUE(console.contains("weather dropped: the timeline is no longer wanted"));
  EXPECT_EQ(transport->requestCount(), 8u);
  ASSERT_TRUE(older.has_value());
  ASSERT_FALSE(*older);
  EXPECT_EQ(older->error().kind, foundation::ErrorKind::Cancelled);
  EXPECT_EQ(service->heldTimelines(), 2u);

  const std::string shown = drawnTexts("w1", *newer);
  EXPECT_NE(shown.find("30"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("-5"), std::string::npos) << shown;
  ASSERT_TRUE(other && *other);
  const std::string otherShown = drawnTexts("w2", *other);
  EXPECT_NE(otherShown.find("18"), std::string::npos) << otherShown;
}

// The host tells the provider through the timeline's context: a widget let go while its
// refresh is under way takes none of its answers.
TEST_F(ExtensionTimelinesTest, aWidgetLetGoTakesNoneOfItsRefreshesAnswers) {
  std::optional<extensions::ReplyResult> asked;
  askTimeline("w1", asked);  // request 0: its token
  service->handle("release", Value::object({{"widget", "w1"}}),
                  extensions::ReplyCallback([](extensions::ReplyResult) {}));
  respond(0, R"({"access_token":"tok"})");  // request 1: the weather
  respond(1, test::encryptedDocument(test::weatherDocument(30)));
  EXPECT_TRUE(console.contains("weather dropped: the timeline is no longer wanted"));
  EXPECT_EQ(transport->requestCount(), 2u);  // no air quality
  ASSERT_TRUE(asked.has_value());
  EXPECT_FALSE(*asked);
  EXPECT_EQ(service->heldTimelines(), 0u);
}

}  // namespace
}  // namespace corvane::widget

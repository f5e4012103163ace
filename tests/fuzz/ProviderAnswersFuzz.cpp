// The widget provider's refresh fed one input, as the clear text of every answer: the weather,
// then the first air-quality source and, when that one fails, the second. Every refresh must
// end in exactly one timeline.
#include <cstdlib>
#include <optional>

#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace corvane;

void answerOpenRequest(net::FakeHttpTransport& transport, const std::string& body, bool fail) {
  if (transport.openRequests().empty()) return;
  if (fail) {
    transport.fail(transport.openRequests().front(),
                   foundation::Error{foundation::ErrorKind::Timeout, "timed out", 0});
  } else {
    transport.respondNext(200, body, "text/plain");
  }
  foundation::MainLoop::main().runUntilIdle();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceConsole();
  ::setenv("CORVANE_DEVICE_DIR", fuzz::scratchFolder().c_str(), 1);
  foundation::MainLoop::main().useVirtualClock();
  shared::ServiceSettings settings;
  settings.baseURL = "https://service.test";
  settings.apiSecret = "fuzz";
  shared::ServiceSettings::setCurrent(settings);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(fuzz::text(data, size));
  // Once with the first air-quality source answering, once with it failing.
  for (const bool firstFails : {false, true}) {
    auto transport = std::make_shared<net::FakeHttpTransport>();
    widget::Provider provider(std::make_shared<net::HttpClient>(transport),
                              [](std::string_view text) { return std::string(text); });
    int timelines = 0;
    auto watch = widgets::requestTimeline<widget::SimpleEntry, widget::DynamicConfigurationIntent>(
        provider, {}, {}, [&timelines](widgets::Timeline<widget::SimpleEntry>) { ++timelines; });
    foundation::MainLoop::main().runUntilIdle();
    answerOpenRequest(*transport, R"({"access_token":"fuzz"})", false);
    answerOpenRequest(*transport, answer, false);
    answerOpenRequest(*transport, answer, firstFails);
    answerOpenRequest(*transport, answer, false);
    if (timelines != 1 || !transport->openRequests().empty()) std::abort();
  }
  return 0;
}

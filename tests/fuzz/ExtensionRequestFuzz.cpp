// A byte stream from a host as an extension's runner reads it: framed requests, dispatched to
// the runner's own services, with the arguments the widget services read.
#include "platform/extensions/ExtensionMessage.h"
#include "platform/extensions/ExtensionRegistry.h"
#include "platform/extensions/ExtensionServer.h"
#include "platform/extensions/WidgetWire.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::extensions;
  static ExtensionRegistry registry;
  FrameDecoder decoder;
  (void)decoder.feed({data, size});
  while (auto message = decoder.next()) {
    const corvane::json::Value& request = message->header;
    dispatchRequest(registry, "com.corvane.fuzz", request, ReplyCallback([](ReplyResult reply) {
                      Message answer;
                      if (reply) answer.header.set("result", std::move(reply->result));
                      (void)encodeFrame(answer);
                    }));
    const corvane::json::Value arguments = request["arguments"];
    (void)appearanceFromJson(arguments["appearance"]);
    (void)policyFromJson(arguments["policy"]);
    (void)activityPresentationNamed(textAt(arguments, "presentation"));
  }
  return 0;
}

// A byte stream from an extension's process as the host reads it: framed messages, each taken
// as a reply to every kind of request the host makes.
#include "platform/extensions/ExtensionMessage.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/widgets/WidgetFamily.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::extensions;
  FrameDecoder decoder;
  // In two pieces, as a socket may hand them over.
  const std::size_t half = size / 2;
  (void)decoder.feed({data, half});
  (void)decoder.feed({data + half, size - half});
  while (auto message = decoder.next()) {
    (void)replyError(message->header);
    const corvane::json::Value result = message->header["result"];
    (void)bundleDescriptionFromJson(result);
    (void)timelineFromJson(result);
    (void)drawnWidgetFromReply(
        result, message->payload,
        corvane::widgets::familySize(corvane::widgets::WidgetFamily::systemLarge), 3);
    (void)drawnWidgetFromReply(result, std::move(message->payload), activityPictureMaximum(), 2);
    // What the host sends back must encode or fail, never stop.
    Message echo;
    echo.header = message->header;
    (void)encodeFrame(echo);
  }
  return 0;
}

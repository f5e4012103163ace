#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::extensions {

// One message between a host and an extension's process: a JSON object and, for pictures,
// raw bytes beside it. A value type.
//
//   request  {"id": 7, "service": "widgets", "method": "draw", "arguments": {...}}
//   reply    {"id": 7, "result": {...}}  or  {"id": 7, "error": {"kind": "NotFound",
//                                                                "message": "..."}}
struct Message {
  json::Value header = json::Value::object();
  std::vector<std::uint8_t> payload;
};

// What a service answers: a JSON value and the bytes that go with it (pixels).
struct Reply {
  json::Value result = json::Value::object();
  std::vector<std::uint8_t> payload;
};
using ReplyResult = foundation::Result<Reply>;

// The wire form of a message: the magic "CVX1", the header's length and the payload's length
// (32-bit little-endian each), the header as UTF-8 JSON, then the payload.
inline constexpr std::size_t kFramePrefixBytes = 12;
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxPayloadBytes = std::size_t{64} << 20;

// Fails (ErrorKind::InvalidInput) when the header or the payload is past its limit: what goes
// into a message may come from a file or a peer, so a size is a failed message, never a
// stop.
foundation::Result<std::vector<std::uint8_t>> encodeFrame(const Message& message);
// The frame without its payload (the payload follows it on the wire), so that pictures are
// sent from where they are rather than copied into the frame.
foundation::Result<std::vector<std::uint8_t>> encodeFrameHead(const Message& message);

// Cuts a byte stream into messages; bytes may come in pieces of any size. Not thread-safe.
class FrameDecoder {
 public:
  // The most buffer kept while no frame is under way; a larger one is let go.
  static constexpr std::size_t kKeptBufferBytes = 64 * 1024;

  // Takes more bytes and decodes every message they complete. A damaged stream (wrong magic,
  // a length over the limits, a header that is not a JSON object) fails the decoder for good:
  // nothing after it can be trusted, so the connection must end.
  foundation::Status feed(std::span<const std::uint8_t> bytes);
  // The next decoded message, in order.
  std::optional<Message> next();
  bool failed() const { return failed_.has_value(); }

 private:
  foundation::Status decodeBuffered();

  std::vector<std::uint8_t> buffer_;  // the start of a frame, up to its payload
  std::optional<Message> partial_;    // a frame whose payload is still arriving
  std::size_t partialPayloadBytes_ = 0;
  std::deque<Message> ready_;
  std::optional<foundation::Error> failed_;
};

// The text at `key` of a JSON object; "" when it is absent or not text.
std::string textAt(const json::Value& object, std::string_view key);

// The error a reply carries, as an Error; nullopt when the reply carries none.
std::optional<foundation::Error> replyError(const json::Value& header);
json::Value errorJson(const foundation::Error& error);

}  // namespace corvane::extensions

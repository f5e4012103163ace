/*
 * Encodes messages into length-prefixed frames, decodes a byte stream back into them, and converts
 * errors to and from their JSON form in replies. encodeFrameHead renders and checks the header and
 * writes the 12-byte prefix; encodeFrame appends the payload to it. FrameDecoder keeps an
 * unfinished frame's bytes in buffer_ until its header is complete. It then moves a frame whose
 * payload is still arriving into partial_, so later feeds append payload bytes straight to it.
 * Completed messages queue in ready_ for next(). errorJson and replyError share one kind-name
 * table, so a kind listed there survives the round trip.
 */
#include "platform/extensions/ExtensionMessage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::extensions {

namespace {

using foundation::ErrorKind;

constexpr std::array<std::uint8_t, 4> kMagic = {'C', 'V', 'X', '1'};

// Writes the low 32 bits little-endian, and the size limits keep every length below that; for
// example, 300 becomes 2c 01 00 00.
void putLength(std::uint8_t* out, std::size_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xff);
}

std::size_t readLength(const std::uint8_t* in) {
  return std::size_t{in[0]} | std::size_t{in[1]} << 8 | std::size_t{in[2]} << 16 |
         std::size_t{in[3]} << 24;
}

constexpr std::pair<ErrorKind, std::string_view> kKindNames[] = {
    {ErrorKind::NotFound, "NotFound"},
    {ErrorKind::InvalidInput, "InvalidInput"},
    {ErrorKind::Io, "Io"},
    {ErrorKind::Network, "Network"},
    {ErrorKind::Timeout, "Timeout"},
    {ErrorKind::Refused, "Refused"},
    {ErrorKind::Tls, "Tls"},
    {ErrorKind::HttpStatus, "HttpStatus"},
    {ErrorKind::Parse, "Parse"},
    {ErrorKind::Crypto, "Crypto"},
    {ErrorKind::Storage, "Storage"},
    {ErrorKind::Unavailable, "Unavailable"},
    {ErrorKind::Cancelled, "Cancelled"},
};

std::vector<std::uint8_t> encodeHead(std::string_view header, std::size_t payloadBytes) {
  std::vector<std::uint8_t> out(kFramePrefixBytes + header.size());
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  putLength(out.data() + 4, header.size());
  putLength(out.data() + 8, payloadBytes);
  std::copy(header.begin(), header.end(), out.begin() + kFramePrefixBytes);
  return out;
}

}  // namespace

foundation::Result<std::vector<std::uint8_t>> encodeFrameHead(const Message& message) {
  // Checked first, so an oversize payload fails before the header is rendered.
  if (message.payload.size() > kMaxPayloadBytes) {
    return foundation::makeError(ErrorKind::InvalidInput, "message payload over the size limit");
  }
  // Invalid UTF-8 in a text becomes U+FFFD rather than an exception.
  auto header = message.header.render({.indent = -1, .sortedKeys = false, .lenient = true});
  if (!header) return header.error();
  // The limit applies to the rendered bytes, the same count the decoder reads from the prefix.
  if (header->size() > kMaxHeaderBytes) {
    return foundation::makeError(ErrorKind::InvalidInput, "message header over the size limit");
  }
  return encodeHead(*header, message.payload.size());
}

foundation::Result<std::vector<std::uint8_t>> encodeFrame(const Message& message) {
  auto out = encodeFrameHead(message);
  if (out) out->insert(out->end(), message.payload.begin(), message.payload.end());
  return out;
}

foundation::Status FrameDecoder::feed(std::span<const std::uint8_t> bytes) {
  if (failed_) return *failed_;
  while (!bytes.empty()) {
    if (partial_) {
      // The rest of a frame's payload goes straight into its message: a picture's bytes are
      // not buffered first and copied after.
      auto& payload = partial_->payload;
      // take is bounded by what the frame still lacks, so bytes past its end stay in bytes for the
      // next loop turn, which buffers them as the start of another frame.
      const std::size_t take = std::min(bytes.size(), partialPayloadBytes_ - payload.size());
      payload.insert(payload.end(), bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
      if (payload.size() == partialPayloadBytes_) {
        ready_.push_back(std::move(*partial_));
        partial_.reset();
      }
      continue;
    }
    // With no payload under way, every byte is buffered and decodeBuffered parses as many frames
    // as the buffer holds.
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    bytes = {};
    if (auto decoded = decodeBuffered(); !decoded) {
      // Remembered so that every later feed returns the same error without reading more.
      failed_ = decoded.error();
      return decoded;
    }
  }
  return foundation::ok();
}

foundation::Status FrameDecoder::decodeBuffered() {
  std::size_t start = 0;
  for (;;) {
    const std::size_t available = buffer_.size() - start;
    if (available < kFramePrefixBytes) break;
    const std::uint8_t* frame = buffer_.data() + start;
    if (!std::equal(kMagic.begin(), kMagic.end(), frame)) {
      return foundation::makeError(ErrorKind::Parse, "not an extension message");
    }
    const std::size_t headerBytes = readLength(frame + 4);
    const std::size_t payloadBytes = readLength(frame + 8);
    // Checked before waiting for the header, so a damaged length fails at once instead of
    // buffering up to it.
    if (headerBytes > kMaxHeaderBytes || payloadBytes > kMaxPayloadBytes) {
      return foundation::makeError(ErrorKind::Parse, "extension message over the size limit");
    }
    if (available < kFramePrefixBytes + headerBytes) break;
    const auto* headerStart = frame + kFramePrefixBytes;
    Message message;
    message.header =
        json::parse(std::string_view(reinterpret_cast<const char*>(headerStart), headerBytes));
    if (!message.header.isObject()) {
      return foundation::makeError(ErrorKind::Parse, "extension message header is not an object");
    }
    const auto* payloadStart = headerStart + headerBytes;
    // Takes the part of the payload already buffered. For example, header 20 and payload 100 with
    // 50 bytes buffered give here = 50 - 12 - 20 = 18; start moves to 50, and the remaining 82
    // bytes arrive through feed.
    const std::size_t here = std::min(payloadBytes, available - kFramePrefixBytes - headerBytes);
    message.payload.reserve(payloadBytes);
    message.payload.assign(payloadStart, payloadStart + here);
    start += kFramePrefixBytes + headerBytes + here;
    if (here < payloadBytes) {
      partial_ = std::move(message);  // the buffer is used up; feed() takes the rest
      partialPayloadBytes_ = payloadBytes;
      break;
    }
    ready_.push_back(std::move(message));
  }
  // Drops only the consumed frames; a partial prefix or header stays for the next feed.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
  // A picture's worth of buffer is not kept between pictures.
  if (buffer_.empty() && buffer_.capacity() > kKeptBufferBytes) {
    std::vector<std::uint8_t>().swap(buffer_);
  }
  return foundation::ok();
}

std::optional<Message> FrameDecoder::next() {
  if (ready_.empty()) return std::nullopt;
  Message message = std::move(ready_.front());
  ready_.pop_front();
  return message;
}

std::string textAt(const json::Value& object, std::string_view key) {
  const json::Value found = object[key];
  return found.isString() ? found.asText() : std::string();
}

json::Value errorJson(const foundation::Error& error) {
  std::string_view kind = "InvalidInput";
  for (const auto& [value, name] : kKindNames) {
    // A kind missing from the table is sent as "InvalidInput".
    if (value == error.kind) kind = name;
  }
  json::Value value = json::Value::object({{"kind", kind}, {"message", error.message}});
  if (error.code != 0) value.set("code", error.code);
  return value;
}

std::optional<foundation::Error> replyError(const json::Value& header) {
  if (!header.contains("error")) return std::nullopt;
  const json::Value found = header["error"];
  // An "error" key that is not an object still fails the reply, as a generic Unavailable.
  foundation::Error error{ErrorKind::Unavailable, "the extension failed", 0};
  if (!found.isObject()) return error;
  if (const json::Value kind = found["kind"]; kind.isString()) {
    for (const auto& [value, name] : kKindNames) {
      // A kind name missing from the table leaves Unavailable.
      if (name == kind.asText()) error.kind = value;
    }
  }
  if (const json::Value message = found["message"]; message.isString()) {
    error.message = message.asText();
  }
  if (const json::Value code = found["code"]; code.isInteger()) {
    const std::int64_t number = code.asInt64();
    // A code outside int's range is dropped, and the code stays 0.
    if (number >= INT32_MIN && number <= INT32_MAX) error.code = static_cast<int>(number);
  }
  return error;
}

}  // namespace corvane::extensions

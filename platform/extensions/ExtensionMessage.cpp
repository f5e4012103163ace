#include "platform/extensions/ExtensionMessage.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace corvane::extensions {

namespace {

using foundation::ErrorKind;

constexpr std::array<std::uint8_t, 4> kMagic = {'C', 'V', 'X', '1'};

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

}  // namespace

std::vector<std::uint8_t> encodeFrameHead(const Message& message) {
  // Invalid UTF-8 in a text becomes U+FFFD rather than an exception.
  const std::string header =
      message.header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  CORVANE_CHECK(header.size() <= kMaxHeaderBytes, "message header too large");
  CORVANE_CHECK(message.payload.size() <= kMaxPayloadBytes, "message payload too large");
  std::vector<std::uint8_t> out(kFramePrefixBytes + header.size());
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  putLength(out.data() + 4, header.size());
  putLength(out.data() + 8, message.payload.size());
  std::copy(header.begin(), header.end(), out.begin() + kFramePrefixBytes);
  return out;
}

std::vector<std::uint8_t> encodeFrame(const Message& message) {
  std::vector<std::uint8_t> out = encodeFrameHead(message);
  out.insert(out.end(), message.payload.begin(), message.payload.end());
  return out;
}

foundation::Status FrameDecoder::feed(std::span<const std::uint8_t> bytes) {
  if (failed_) return *failed_;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  auto decoded = decodeBuffered();
  if (!decoded) failed_ = decoded.error();
  return decoded;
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
    if (headerBytes > kMaxHeaderBytes || payloadBytes > kMaxPayloadBytes) {
      return foundation::makeError(ErrorKind::Parse, "extension message over the size limit");
    }
    if (available < kFramePrefixBytes + headerBytes + payloadBytes) break;
    const auto* headerStart = frame + kFramePrefixBytes;
    Message message;
    message.header = nlohmann::json::parse(headerStart, headerStart + headerBytes, nullptr,
                                           /*allow_exceptions=*/false);
    if (!message.header.is_object()) {
      return foundation::makeError(ErrorKind::Parse, "extension message header is not an object");
    }
    message.payload.assign(headerStart + headerBytes, headerStart + headerBytes + payloadBytes);
    ready_.push_back(std::move(message));
    start += kFramePrefixBytes + headerBytes + payloadBytes;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
  return foundation::ok();
}

std::optional<Message> FrameDecoder::next() {
  if (ready_.empty()) return std::nullopt;
  Message message = std::move(ready_.front());
  ready_.pop_front();
  return message;
}

std::string textAt(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

nlohmann::json errorJson(const foundation::Error& error) {
  std::string_view kind = "InvalidInput";
  for (const auto& [value, name] : kKindNames) {
    if (value == error.kind) kind = name;
  }
  nlohmann::json json = {{"kind", kind}, {"message", error.message}};
  if (error.code != 0) json["code"] = error.code;
  return json;
}

std::optional<foundation::Error> replyError(const nlohmann::json& header) {
  auto found = header.find("error");
  if (found == header.end()) return std::nullopt;
  foundation::Error error{ErrorKind::Unavailable, "the extension failed", 0};
  if (!found->is_object()) return error;
  if (auto kind = found->find("kind"); kind != found->end() && kind->is_string()) {
    for (const auto& [value, name] : kKindNames) {
      if (name == kind->get<std::string>()) error.kind = value;
    }
  }
  if (auto message = found->find("message"); message != found->end() && message->is_string()) {
    error.message = message->get<std::string>();
  }
  if (auto code = found->find("code"); code != found->end() && code->is_number_integer()) {
    error.code = code->get<int>();
  }
  return error;
}

}  // namespace corvane::extensions

#include "service/RequestFramer.h"

#include <httplib.h>
#include <strings.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace corvane::service {

namespace {

bool methodHasBody(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

RequestFramer::RequestFramer(std::size_t maxPayloadBytes) : maxPayloadBytes_(maxPayloadBytes) {}
RequestFramer::~RequestFramer() = default;
RequestFramer::RequestFramer(RequestFramer&&) noexcept = default;
RequestFramer& RequestFramer::operator=(RequestFramer&&) noexcept = default;

void RequestFramer::reset() {
  *this = RequestFramer(maxPayloadBytes_);
}

void RequestFramer::completeAt(std::size_t end) {
  complete_ = true;
  end_ = end;
}

bool RequestFramer::scan(std::string_view received) {
  while (!complete_ && scanned_ < received.size()) {
    if (phase_ == Phase::FixedBody || phase_ == Phase::ChunkData) {
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(bodyLeft_, received.size() - scanned_));
      if (phase_ == Phase::ChunkData) countPayload(received.substr(scanned_, take));
      scanned_ += take;
      bodyLeft_ -= take;
      if (complete_) {
        // Past the limit: the worker refuses the body as soon as it has read this far.
        end_ = scanned_;
      } else if (bodyLeft_ == 0 && phase_ == Phase::FixedBody) {
        completeAt(scanned_);
      } else if (bodyLeft_ == 0) {
        phase_ = Phase::ChunkEnd;
      }
      continue;
    }

    // Every other phase reads whole lines, as the library's line reader does.
    const std::size_t lineStart = scanned_;
    const std::size_t newline = received.find('\n', scanned_);
    if (newline == std::string_view::npos) {
      // Look at the rest again once more has come; the line is not complete yet.
      return false;
    }
    scanned_ = newline + 1;
    const std::string_view line = received.substr(lineStart, scanned_ - lineStart);
    switch (phase_) {
      case Phase::RequestLine:
        method_ = std::string(line.substr(0, line.find(' ')));
        phase_ = Phase::Headers;
        break;
      case Phase::Headers: {
        if (line == "\r\n") {
          headEnded();
          break;
        }
        // Lines without CRLF are skipped by the library, and so are values left empty.
        if (line.size() < 2 || line[line.size() - 2] != '\r') break;
        std::string_view content = line.substr(0, line.size() - 2);
        while (!content.empty() && isSpaceOrTab(content.back())) content.remove_suffix(1);
        const std::size_t colon = content.find(':');
        if (colon == std::string_view::npos) break;
        const std::string_view name = content.substr(0, colon);
        std::string_view value = content.substr(colon + 1);
        while (!value.empty() && isSpaceOrTab(value.front())) value.remove_prefix(1);
        if (value.empty()) break;
        // Repeated headers count by their first value, as the library reads them.
        if (equalsIgnoringCase(name, "Content-Length")) {
          if (lengthHeaders_++ == 0) contentLength_ = value;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
          if (!hasTransferEncoding_) transferEncoding_ = value;
          hasTransferEncoding_ = true;
        } else if (equalsIgnoringCase(name, "Content-Encoding")) {
          if (contentEncoding_.empty()) contentEncoding_ = value;
        } else if (equalsIgnoringCase(name, "Expect")) {
          if (expect_.empty()) expect_ = value;
        }
        break;
      }
      case Phase::ChunkSize:
        chunkSizeLine(line);
        break;
      case Phase::ChunkEnd:
        // Anything but CRLF after a chunk's data ends the body for the library, there.
        if (line != "\r\n") {
          completeAt(scanned_);
        } else {
          phase_ = Phase::ChunkSize;
        }
        break;
      case Phase::LastLine:
        completeAt(scanned_);
        break;
      case Phase::FixedBody:
      case Phase::ChunkData:
        break;
    }
  }
  return complete_;
}

void RequestFramer::headEnded() {
  const std::size_t headEnd = scanned_;
  if (!methodHasBody(method_)) return completeAt(headEnd);
  std::uint64_t length = 0;
  if (lengthHeaders_ > 0) {
    auto [end, error] = std::from_chars(contentLength_.data(),
                                        contentLength_.data() + contentLength_.size(), length);
    // A framing the worker refuses before reading the body.
    if (error != std::errc() || end != contentLength_.data() + contentLength_.size() ||
        lengthHeaders_ > 1 || hasTransferEncoding_ || length > maxPayloadBytes_)
      return completeAt(headEnd);
  }
  if (hasTransferEncoding_ && !equalsIgnoringCase(transferEncoding_, "chunked"))
    return completeAt(headEnd);
  if (lengthHeaders_ == 0 && !hasTransferEncoding_) return completeAt(headEnd);
  if (lengthHeaders_ > 0 && length == 0) return completeAt(headEnd);

  expectsContinue_ = expect_ == "100-continue";
  if (lengthHeaders_ > 0) {
    // At most maxPayloadBytes on the wire: nothing to decode to know where it ends.
    bodyLeft_ = length;
    phase_ = Phase::FixedBody;
    return;
  }
  // A chunked body is only bounded by what it decodes to, so decode it as the worker will.
  if (contentEncoding_ == "gzip" || contentEncoding_ == "deflate") {
    decoder_ = std::make_unique<httplib::detail::gzip_decompressor>();
  } else if (contentEncoding_.find("br") != std::string::npos) {
    decoder_ = std::make_unique<httplib::detail::brotli_decompressor>();
  }
  if (decoder_ && !decoder_->is_valid()) return completeAt(headEnd);
  phase_ = Phase::ChunkSize;
}

void RequestFramer::chunkSizeLine(std::string_view line) {
  const std::string text(line);
  char* parsedEnd = nullptr;
  errno = 0;
  const unsigned long size = std::strtoul(text.c_str(), &parsedEnd, 16);
  if (parsedEnd == text.c_str() || size == ULONG_MAX) return completeAt(scanned_);
  if (size == 0) {
    phase_ = Phase::LastLine;
    return;
  }
  bodyLeft_ = size;
  phase_ = Phase::ChunkData;
}

void RequestFramer::countPayload(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!decoder_) {
    payload_ += bytes.size();
    if (payload_ > maxPayloadBytes_) complete_ = true;
    return;
  }
  const bool decoded =
      decoder_->decompress(bytes.data(), bytes.size(), [this](const char*, std::size_t size) {
        payload_ += size;
        return payload_ <= maxPayloadBytes_;
      });
  // Too large, or not what the coding says: either way the worker stops reading here.
  if (!decoded || payload_ > maxPayloadBytes_) complete_ = true;
}

}  // namespace corvane::service

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace httplib::detail {
class decompressor;
}

namespace corvane::service {

// Finds where one HTTP/1.1 request ends in the bytes a connection has received so far,
// without answering it: the event loop reads until the request is complete and only then
// hands it to a worker, which parses it again with the HTTP library and never waits for the
// network. "Complete" means the worker will not ask for a byte past end(): the whole request,
// or as much of it as the worker needs to refuse it (a framing it rejects, a body announced
// or found past `maxPayloadBytes`, counted after the content coding as the worker counts).
//
// It follows the HTTP library's own reading: a head ends at the first empty CRLF line after
// the request line; only POST, PUT, PATCH and DELETE have a body; a chunked body ends after
// the line that follows its last chunk. Pure; one per connection, reset() between requests.
class RequestFramer {
 public:
  explicit RequestFramer(std::size_t maxPayloadBytes);
  ~RequestFramer();
  RequestFramer(RequestFramer&&) noexcept;
  RequestFramer& operator=(RequestFramer&&) noexcept;

  // `received` is everything of this request so far; each call passes the same bytes with
  // more appended. True once the request is complete.
  bool scan(std::string_view received);
  // Where the request ends (valid once scan() returned true).
  std::size_t end() const { return end_; }
  // Whether the request's head (request line and headers) has come whole.
  bool headComplete() const {
    return complete_ || (phase_ != Phase::RequestLine && phase_ != Phase::Headers);
  }
  // The head asked to be told to go on ("Expect: 100-continue") and a body is awaited.
  bool expectsContinue() const { return expectsContinue_; }
  void reset();

 private:
  enum class Phase { RequestLine, Headers, FixedBody, ChunkSize, ChunkData, ChunkEnd, LastLine };

  void headEnded();
  void chunkSizeLine(std::string_view line);
  void countPayload(std::string_view bytes);
  void completeAt(std::size_t end);

  std::size_t maxPayloadBytes_;
  Phase phase_ = Phase::RequestLine;
  std::size_t scanned_ = 0;  // bytes of `received` looked at
  std::size_t end_ = 0;
  bool complete_ = false;
  bool expectsContinue_ = false;

  // What the head says about the body.
  std::string method_;
  int lengthHeaders_ = 0;
  std::string contentLength_;
  bool hasTransferEncoding_ = false;
  std::string transferEncoding_;
  std::string contentEncoding_;
  std::string expect_;

  std::uint64_t bodyLeft_ = 0;  // of a fixed body or of the chunk in progress
  std::uint64_t payload_ = 0;   // body bytes after the content coding
  std::unique_ptr<httplib::detail::decompressor> decoder_;
};

}  // namespace corvane::service

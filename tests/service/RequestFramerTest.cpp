/*
 * Checks where `RequestFramer` says a request ends, using a table of framing cases. Each case is
 * scanned whole and then as a growing buffer fed 7 bytes at a time. Both ways must agree on
 * whether the request is complete and where it ends. A second test covers when a head with
 * "Expect: 100-continue" should be answered with a go-ahead.
 */
#include "service/RequestFramer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/service/ServiceTestSupport.h"

namespace corvane::service {
namespace {

// The limit given to every framer. Cases with 65537 bytes and `kMaxPayload + 1` bytes sit one byte
// past it.
constexpr std::size_t kMaxPayload = 64 * 1024;

// Frames data as one chunk with a hex size line: "hello" becomes "5\r\nhello\r\n".
std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// Each test scans `request + after`. A complete case must end at `request.size()`, and an
// incomplete one puts all its bytes in `after` with an empty `request`.
struct FramingCase {
  const char* name;
  std::string request;  // what belongs to the request, as far as it is needed
  std::string after;    // what comes after it (the next request) or is still missing
  bool complete = true;
  // Fed in pieces, a request refused for its decoded size may be ready a little sooner.
  bool sameEndInPieces = true;
};

std::vector<FramingCase> framingCases() {
  const std::string post = "POST /t HTTP/1.1\r\nHost: x\r\n";
  const std::string get = "GET /t HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
  const std::string gzipChunked =
      post + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string bigChunk = chunked + "20000\r\n";  // a 128 KB chunk
  // 4u << 20 is 4194304 zero bytes before compression, far past the 65536-byte limit. The chunk's
  // trailing CRLF moves to `after`, so the expected end falls inside the chunk data.
  std::string bombChunk = chunk(testing::gzipOfZeros(4u << 20));
  bombChunk.resize(bombChunk.size() - 2);  // its data, without the CRLF after it
  return {
      {"a head without body", get, "GET /next"},
      {"half a head", "", "GET /t HTTP/1.1\r\nHost: x\r\n", false},
      {"lines without CR are skipped", "", "GET /t HTTP/1.1\n\n", false},
      {"a POST without framing has no body", post + "\r\n", "xyz"},
      {"a GET's announced body is not awaited", "GET /t HTTP/1.1\r\nContent-Length: 5\r\n\r\n",
       "abcde"},
      {"a body of known length, short", "", post + "Content-Length: 3\r\n\r\nab", false},
      {"a body of known length, whole", post + "content-length:   3\r\n\r\nabc", "GET"},
      {"a length past the limit is refused at once", post + "Content-Length: 65537\r\n\r\n", "xx"},
      {"both framings are refused at once",
       post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", "abc"},
      {"a length that is no number is refused at once", post + "Content-Length: 3x\r\n\r\n", "abc"},
      {"another transfer coding is refused at once", post + "Transfer-Encoding: gzip\r\n\r\n",
       "abc"},
      {"chunks, all of them", chunked + chunk("hello") + chunk("world") + "0\r\n\r\n", "NEXT"},
      {"chunks without the last line", "", chunked + chunk("hello") + "0\r\n", false},
      {"a chunk cut short", "", chunked + "5\r\nhel", false},
      {"a chunk size that is no number", chunked + "zz\r\n", "more"},
      {"no CRLF after a chunk's data ends the body there", chunked + "2\r\nhiXX\r\n", "more"},
      {"chunks past the limit are ready before they end",
       bigChunk + std::string(kMaxPayload + 1, 'x'), ""},
      {"chunks up to the limit are not", "", bigChunk + std::string(kMaxPayload, 'x'), false},
      {"a compressed chunk that inflates past the limit", gzipChunked + bombChunk, "\r\n", true,
       false},
      {"compressed data under the limit is awaited", "",
       gzipChunked + chunk(testing::gzipOfZeros(1000)), false},
  };
}

TEST(RequestFramerTest, findsWhereARequestEndsWhetherItComesWholeOrInPieces) {
  for (const FramingCase& c : framingCases()) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.request + c.after;
    RequestFramer whole(kMaxPayload);
    // ASSERT stops the whole loop, so one wrong case hides the cases after it.
    ASSERT_EQ(whole.scan(bytes), c.complete);
    if (c.complete) {
      EXPECT_EQ(whole.end(), c.request.size());
    }

    // The same bytes a few at a time: it must not need them all at once, nor lose its place.
    RequestFramer pieces(kMaxPayload);
    std::string received;
    bool done = false;
    // `scan` sees the same growing buffer each time. It is called with 7, 14, 21 and more bytes
    // until it first returns true, which checks that it resumes from saved state.
    for (std::size_t at = 0; at < bytes.size() && !done; at += 7) {
      received += bytes.substr(at, 7);
      done = pieces.scan(received);
    }
    ASSERT_EQ(done, c.complete);
    if (!done) continue;
    // Only the decoded-size case differs: fed in pieces, the framer may stop as soon as inflated
    // data passes the limit, before the whole chunk arrives.
    if (c.sameEndInPieces) {
      EXPECT_EQ(pieces.end(), c.request.size());
    } else {
      EXPECT_LE(pieces.end(), c.request.size());
    }
  }
}

// A go-ahead is expected only when a head announces a body that has not arrived yet. Without
// `Content-Length` or chunking, the head alone is complete, so there is nothing to continue.
TEST(RequestFramerTest, asksToGoOnOnlyWhenABodyIsAwaited) {
  RequestFramer framer(kMaxPayload);
  EXPECT_FALSE(
      framer.scan("POST /t HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n"));
  EXPECT_TRUE(framer.expectsContinue());
  EXPECT_TRUE(
      framer.scan("POST /t HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\nabc"));

  // `reset` clears the previous request's state, so the same framer can start over.
  framer.reset();
  EXPECT_TRUE(framer.scan("POST /t HTTP/1.1\r\nExpect: 100-continue\r\n\r\n"));
  EXPECT_FALSE(framer.expectsContinue());
}

}  // namespace
}  // namespace corvane::service

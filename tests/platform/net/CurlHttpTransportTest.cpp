/*
 * Runs the curl-backed transport over real loopback sockets, with a LoopbackServer per case that
 * replies from a canned answer and records each raw request it gets. Every test sends through an
 * HttpClient and pumps the main loop on the real clock until the completion arrives, then checks
 * the result's error kind and what the server saw. Failure messages are checked to hold no part of
 * the requested URL. TLS cases create a self-signed certificate in a temporary directory and trust
 * it through setCAFile before the request.
 */
#include "platform/net/CurlHttpTransport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/MainLoop.h"
#include "platform/net/HttpClient.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::net {
namespace {

using foundation::ErrorKind;
using foundation::MainLoop;
using foundation::Result;
using testing::LoopbackServer;

// A query with a secret parameter, a path and the loopback host; expectNoUrlIn fails if any of
// these leaks into an error message.
constexpr const char* kSecretQuery = "/app/corvane/v2/getweather.aspx?id=6499000001&secret=S3CR3T";

// `size` bytes of one letter, gzip-compressed (about a thousandth of the size).
std::string gzipOfRepeatedLetter(std::size_t size) {
  // z_stream must be zeroed before deflateInit2; window bits 15 + 16 make zlib write a gzip header
  // and trailer rather than a zlib one.
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return {};
  // The same 1 MiB chunk of one letter is fed repeatedly; the last feed is cut to what is left, so
  // 1.5 MiB feeds 1 MiB then 0.5 MiB.
  const std::string chunk(1 << 20, 'a');
  std::string out;
  char buffer[1 << 16];
  for (std::size_t fed = 0; fed < size; fed += chunk.size()) {
    // Z_FINISH is passed only with the last feed, which makes deflate write the gzip trailer.
    const bool last = fed + chunk.size() >= size;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    stream.avail_in = static_cast<uInt>(std::min(chunk.size(), size - fed));
    // Output is drained in 64 KiB pieces until deflate leaves room in the buffer, which shows it
    // has nothing more to write for this input.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

// Real sockets take real time: these tests run the main loop on the real clock and wait for
// the completion itself, with a generous upper bound instead of a fixed sleep.
class CurlHttpTransportTest : public ::testing::Test {
 protected:
  // Sockets need wall-clock time, so the loop runs on the real clock; the destructor resets the
  // loop for the next test.
  CurlHttpTransportTest() { MainLoop::main().useRealClock(); }
  ~CurlHttpTransportTest() override { MainLoop::main().reset(); }

  // Runs the loop in 20 ms slices until done or the limit; it does not fail by itself, so callers
  // check the outcome.
  static void pumpUntil(const std::function<bool()>& done, double limitSeconds = 20.0) {
    const double end = MainLoop::main().now() + limitSeconds;
    while (!done() && MainLoop::main().now() < end) MainLoop::main().runFor(0.02);
  }

  Result<std::string> fetchText(HttpClient& client, HttpRequest request) {
    std::optional<Result<std::string>> answer;
    client.requestText(std::move(request), [&](Result<std::string> r) { answer = std::move(r); });
    // The completion must not arrive inside requestText, only from the main loop.
    EXPECT_FALSE(answer);
    pumpUntil([&] { return answer.has_value(); });
    // A missing answer becomes an Unavailable error, so the caller's assertions fail with a
    // readable message.
    if (!answer) return foundation::makeError(ErrorKind::Unavailable, "no answer in time");
    return std::move(*answer);
  }

  static void expectNoUrlIn(const foundation::Error& error) {
    EXPECT_EQ(error.message.find("S3CR3T"), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find("127.0.0.1"), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find("getweather"), std::string::npos) << error.message;
  }

  HttpClient client_;
};

// rfind(prefix, 0) == 0 is a prefix test: the request line carries the exact path and query with
// HTTP/1.1, and the header is sent unchanged.
TEST_F(CurlHttpTransportTest, getsTextAndSendsTheHeaderFields) {
  LoopbackServer server({200, "QUJDRA==", {"Content-Type: text/plain"}});
  auto answer = fetchText(client_, HttpRequest::get(server.url(kSecretQuery))
                                       .withHeader("Authorization", "Bearer tok-1")
                                       .withTimeout(5));
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(*answer, "QUJDRA==");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind(std::string("GET ") + kSecretQuery + " HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(requests[0].find("\r\nAuthorization: Bearer tok-1\r\n"), std::string::npos);
}

// postJson sends a POST with an explicit zero Content-Length and no Authorization field.
TEST_F(CurlHttpTransportTest, postsWithoutBodyAndParsesJson) {
  LoopbackServer server({200, R"({"access_token":"abc"})", {"Content-Type: application/json"}});
  std::optional<Result<json::Value>> answer;
  client_.postJson(server.url(kSecretQuery), [&](Result<json::Value> r) { answer = std::move(r); });
  pumpUntil([&] { return answer.has_value(); });
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ((*answer)->operator[]("access_token").asText(), "abc");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("POST ", 0), 0u);
  EXPECT_NE(requests[0].find("Content-Length: 0\r\n"), std::string::npos);
  EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
}

// A 503 is an HttpStatus failure carrying the status as its code.
TEST_F(CurlHttpTransportTest, statusOutsideTwoHundredsIsAFailureWithItsCode) {
  LoopbackServer server({503, "busy", {}, false});
  auto answer = fetchText(client_, HttpRequest::get(server.url(kSecretQuery)).withTimeout(5));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().kind, ErrorKind::HttpStatus);
  EXPECT_EQ(answer.error().code, 503);
  expectNoUrlIn(answer.error());
}

TEST_F(CurlHttpTransportTest, silentServerTimesOut) {
  LoopbackServer server({200, "", {}, /*silent=*/true});
  // The silent server never answers, so the 0.2 s timeout yields a Timeout error.
  auto answer = fetchText(client_, HttpRequest::get(server.url(kSecretQuery)).withTimeout(0.2));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().kind, ErrorKind::Timeout);
  expectNoUrlIn(answer.error());
}

TEST_F(CurlHttpTransportTest, closedPortIsRefused) {
  std::string url =
      "http://127.0.0.1:" + std::to_string(testing::closedLoopbackPort()) + kSecretQuery;
  auto answer = fetchText(client_, HttpRequest::get(url).withTimeout(5));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().kind, ErrorKind::Refused);
  expectNoUrlIn(answer.error());
}

// Until its certificate is trusted the server is refused with a Tls error; after setCAFile the
// same server is answered.
TEST_F(CurlHttpTransportTest, verifiesTheServerCertificate) {
  auto dir = corvane::testing::makeTempDir("corvane-net");
  testing::SelfSignedCertificate certificate(dir / "ca.pem");
  ASSERT_TRUE(certificate.ok());
  LoopbackServer server({200, "secure", {}, false}, certificate.serverContext());

  auto untrusted = fetchText(client_, HttpRequest::get(server.url(kSecretQuery)).withTimeout(5));
  ASSERT_FALSE(untrusted.ok());
  EXPECT_EQ(untrusted.error().kind, ErrorKind::Tls);
  expectNoUrlIn(untrusted.error());

  client_.setCAFile(certificate.pemFile().string());
  auto trusted = fetchText(client_, HttpRequest::get(server.url(kSecretQuery)).withTimeout(5));
  ASSERT_TRUE(trusted.ok()) << trusted.error().message;
  EXPECT_EQ(*trusted, "secure");
  std::filesystem::remove_all(dir);
}

// Even with the certificate trusted, a host named only in the common name is refused.
TEST_F(CurlHttpTransportTest, aCertificateThatNamesTheHostOnlyInItsCommonNameIsRefused) {
  auto dir = corvane::testing::makeTempDir("corvane-net");
  testing::SelfSignedCertificate certificate(dir / "ca.pem",
                                             testing::SelfSignedCertificate::Names::commonNameOnly);
  ASSERT_TRUE(certificate.ok());
  LoopbackServer server({200, "secure", {}, false}, certificate.serverContext());
  client_.setCAFile(certificate.pemFile().string());
  auto answer = fetchText(client_, HttpRequest::get(server.url(kSecretQuery)).withTimeout(5));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().kind, ErrorKind::Tls);
  expectNoUrlIn(answer.error());
  std::filesystem::remove_all(dir);
}

TEST_F(CurlHttpTransportTest, redirectsAreFollowedOnlyToHttpsOnTheSameHostAndPort) {
  auto dir = corvane::testing::makeTempDir("corvane-net");
  testing::SelfSignedCertificate certificate(dir / "ca.pem");
  ASSERT_TRUE(certificate.ok());
  client_.setCAFile(certificate.pemFile().string());
  // Where the refused redirects point: each would answer, and must never be asked.
  LoopbackServer plain({200, "plain"});
  LoopbackServer otherPort({200, "other port"}, certificate.serverContext());
  const std::string moved = "/moved?secret=S3CR3T";
  struct Case {
    const char* name;
    int status;
    std::string location;
    const char* answer;  // nullptr: refused
  } cases[] = {
      {"to plain HTTP", 302, "Location: " + plain.url(moved), nullptr},
      {"to plain HTTP, keeping the method", 307, "Location: " + plain.url(moved), nullptr},
      {"to another host name of this machine", 301, "Location: https://localhost:$PORT" + moved,
       nullptr},
      {"to another port", 302, "Location: " + otherPort.url(moved), nullptr},
      {"to another scheme", 302, "Location: ftp://127.0.0.1:$PORT" + moved, nullptr},
      {"on the same host and port", 302, "Location: https://127.0.0.1:$PORT" + moved, "followed"},
      {"relative", 308, "Location: " + moved, "followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server answers the first request with the case's status and Location and answers a
    // request for moved with "followed". A followed redirect leaves two requests on it, a refused
    // one leaves one and a Network error.
    LoopbackServer server({c.status, "", {c.location}, false, false, {{moved, "followed"}}},
                          certificate.serverContext());
    auto answer = fetchText(client_, HttpRequest::get(server.url(kSecretQuery))
                                         .withHeader("Authorization", "Bearer tok-1")
                                         .withTimeout(5));
    if (c.answer) {
      ASSERT_TRUE(answer.ok()) << answer.error().message;
      EXPECT_EQ(*answer, c.answer);
      EXPECT_EQ(server.requests().size(), 2u);
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error().kind, ErrorKind::Network);
      expectNoUrlIn(answer.error());
      EXPECT_EQ(server.requests().size(), 1u);
    }
  }
  EXPECT_TRUE(plain.requests().empty());
  EXPECT_TRUE(otherPort.requests().empty());

  // A redirect with nowhere to go is an answer: a failed status.
  LoopbackServer nowhere({302, "", {}}, certificate.serverContext());
  auto stays = fetchText(client_, HttpRequest::get(nowhere.url(kSecretQuery)).withTimeout(5));
  ASSERT_FALSE(stays.ok());
  EXPECT_EQ(stays.error().kind, ErrorKind::HttpStatus);
  EXPECT_EQ(stays.error().code, 302);

  // A redirect to itself ends, as one that goes on too long.
  LoopbackServer loop({302, "", {"Location: " + moved}, false, false, {}},
                      certificate.serverContext());
  auto endless = fetchText(client_, HttpRequest::get(loop.url(kSecretQuery)).withTimeout(5));
  ASSERT_FALSE(endless.ok());
  EXPECT_EQ(endless.error().message, "HTTP request failed: too many redirects");
  EXPECT_EQ(loop.requests().size(), 6u);
  std::filesystem::remove_all(dir);
}

TEST_F(CurlHttpTransportTest, anAnswerTooLargeAsSentOrDecodedFailsLikeAnyOther) {
  // A lower limit than the programs' shows the same refusals with answers a few times smaller.
  constexpr std::size_t kLimit = 256 * 1024;
  HttpClient client(std::make_shared<CurlHttpTransport>(kLimit));
  const std::string over(kLimit + 1, 'x');
  const std::string huge(4 * kLimit, 'x');
  const std::string bomb = gzipOfRepeatedLetter(64 * kLimit);
  ASSERT_FALSE(bomb.empty());
  // The bomb is under a quarter of the limit on the wire, so only its decoded size of 64 times the
  // limit can trip the check.
  ASSERT_LT(bomb.size(), kLimit / 4);
  struct Case {
    const char* name;
    LoopbackServer::Reply reply;
  } cases[] = {
      {"one byte over with its length", {200, over, {}}},
      {"four times over ended by the connection", {200, huge, {}, false, /*unsized=*/true}},
      {"gzip bomb", {200, bomb, {"Content-Encoding: gzip"}}},
  };
  // All three cases fail with the same Network kind and message, whether the size is known from
  // Content-Length, reached by an answer ended only by the connection closing, or reached while
  // decoding.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.reply);
    auto answer = fetchText(client, HttpRequest::get(server.url(kSecretQuery)).withTimeout(20));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().kind, ErrorKind::Network);
    EXPECT_EQ(answer.error().message, "HTTP request failed: the answer is too large");
    expectNoUrlIn(answer.error());
  }

  // An answer of the limit exactly, and a compressed one that decodes to it, are kept.
  LoopbackServer exact({200, std::string(kLimit, 'b'), {}});
  auto plain = fetchText(client, HttpRequest::get(exact.url(kSecretQuery)).withTimeout(20));
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  // An answer of exactly kLimit bytes passes, as does a gzip answer decoding to exactly kLimit, so
  // the limit is inclusive and applies to the decoded size.
  EXPECT_EQ(plain->size(), kLimit);
  LoopbackServer fine({200, gzipOfRepeatedLetter(kLimit), {"Content-Encoding: gzip"}});
  auto answer = fetchText(client, HttpRequest::get(fine.url(kSecretQuery)).withTimeout(20));
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(*answer, std::string(kLimit, 'a'));
}

// The silent server holds the request open; once the server has seen it, the client is destroyed,
// and the callback still runs with Cancelled.
TEST_F(CurlHttpTransportTest, destroyingTheClientMidTransferIsSafe) {
  LoopbackServer server({200, "", {}, /*silent=*/true});
  std::optional<Result<std::string>> answer;
  {
    HttpClient shortLived;
    shortLived.requestText(HttpRequest::get(server.url(kSecretQuery)).withTimeout(30),
                           [&](Result<std::string> r) { answer = std::move(r); });
    pumpUntil([&] { return !server.requests().empty(); });
  }
  pumpUntil([&] { return answer.has_value(); });
  ASSERT_TRUE(answer);
  ASSERT_FALSE(answer->ok());
  EXPECT_EQ(answer->error().kind, ErrorKind::Cancelled);
}

}  // namespace
}  // namespace corvane::net

/*
 * Tests HttpClient over FakeHttpTransport, which records each prepared request and lets a test
 * answer or fail it by index at any time. The client hands every outcome to its callback through
 * the main loop, so nothing arrives until run() drains it, not even an immediate answer or a
 * refusal. Cases cover how requests are prepared, completion order, error kinds and messages,
 * refusal of bad header fields, charset conversion and answers that outlive the client.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::net {
namespace {

using foundation::ErrorKind;
using foundation::Result;

// The URL carries a secret parameter and a host name; failure messages are checked to contain
// neither.
constexpr const char* kSecretUrl =
    "https://weather.example/app/corvane/v2/"
    "getweather.aspx?id=6499000001&secret=S3CR3T&latitude=35.7";

class HttpClientTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env_;
  std::shared_ptr<FakeHttpTransport> fake_ = std::make_shared<FakeHttpTransport>();
  // The fixture keeps its own pointer to the fake, so tests can inspect and answer the requests
  // the client sends.
  HttpClient client_{fake_};

  void run() { foundation::MainLoop::main().runUntilIdle(); }
};

TEST_F(HttpClientTest, sendsThePreparedRequestAndAnswersLaterOnTheMainLoop) {
  client_.setCAFile("/etc/corvane/ca.pem");
  std::optional<Result<std::string>> answer;
  client_.requestText(
      HttpRequest::get(kSecretUrl).withHeader("Authorization", "Bearer ").withTimeout(5),
      [&](Result<std::string> r) { answer = std::move(r); });
  ASSERT_EQ(fake_->requestCount(), 1u);
  const HttpRequest& sent = fake_->request(0);
  EXPECT_EQ(sent.method, HttpMethod::Get);
  EXPECT_EQ(sent.url, kSecretUrl);
  EXPECT_EQ(sent.headers, (std::vector<HttpHeaderField>{{"Authorization", "Bearer "}}));
  EXPECT_EQ(sent.timeoutSeconds, 5.0);
  // The CA file set on the client is copied into each request it prepares.
  EXPECT_EQ(sent.caFile, "/etc/corvane/ca.pem");

  fake_->respond(0, 200, "QUJD");  // the transport answers at once...
  EXPECT_FALSE(answer);            // ...but the caller hears it only from the main loop
  run();
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ(answer->value(), "QUJD");
}

TEST_F(HttpClientTest, postCarriesNothingButTheUrlAndUsesTheDefaultTimeout) {
  std::optional<Result<json::Value>> answer;
  client_.postJson(kSecretUrl, [&](Result<json::Value> r) { answer = std::move(r); });
  ASSERT_EQ(fake_->requestCount(), 1u);
  EXPECT_EQ(fake_->request(0).method, HttpMethod::Post);
  EXPECT_TRUE(fake_->request(0).headers.empty());
  // With no timeout given, postJson uses HttpClient::kDefaultTimeoutSeconds.
  EXPECT_EQ(fake_->request(0).timeoutSeconds, HttpClient::kDefaultTimeoutSeconds);
  fake_->respond(0, 200, R"({"access_token": "tok"})", "application/json");
  run();
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ((*answer)->operator[]("access_token").asText(), "tok");
}

TEST_F(HttpClientTest, completesRequestsInTheOrderTheTransportFinishesThem) {
  std::vector<std::string> order;
  for (const char* name : {"a", "b", "c"}) {
    client_.requestText(HttpRequest::get(std::string("http://127.0.0.1/") + name),
                        [&order, name](Result<std::string> r) {
                          order.push_back(std::string(name) + (r.ok() ? ":" + *r : ":failed"));
                        });
  }
  // openRequests lists the indices not yet answered; callbacks then run in the order the fake
  // finishes them (c, a, b), not the order sent.
  EXPECT_EQ(fake_->openRequests(), (std::vector<std::size_t>{0, 1, 2}));
  fake_->respond(2, 200, "3");
  fake_->fail(0, foundation::makeError(ErrorKind::Timeout, "HTTP request failed: timed out"));
  run();
  fake_->respond(1, 200, "2");
  run();
  EXPECT_EQ(order, (std::vector<std::string>{"c:3", "a:failed", "b:2"}));
  EXPECT_TRUE(fake_->openRequests().empty());
}

TEST_F(HttpClientTest, failuresNameTheProblemWithoutTheUrl) {
  struct Case {
    int status;
    std::string body;
    std::string contentType;
    bool json;
    ErrorKind kind;
  } cases[] = {
      {404, "not found", "", false, ErrorKind::HttpStatus},
      {500, "{}", "", true, ErrorKind::HttpStatus},
      {301, "", "", false, ErrorKind::HttpStatus},
      {200, "not json", "", true, ErrorKind::Parse},
      {200, "\xff\xfe", "text/plain", false, ErrorKind::Parse},
      {200, "\xff\xfe", "", true, ErrorKind::Parse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::optional<foundation::Error> error;
    if (c.json) {
      client_.requestJson(HttpRequest::get(kSecretUrl), [&](Result<json::Value> r) {
        if (!r.ok()) error = r.error();
      });
    } else {
      client_.requestText(HttpRequest::get(kSecretUrl), [&](Result<std::string> r) {
        if (!r.ok()) error = r.error();
      });
    }
    // Each case leaves just one request open, since the previous one was answered, so respondNext
    // answers the one made here.
    fake_->respondNext(c.status, c.body, c.contentType);
    run();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, c.kind);
    // Any status outside 200 to 299, a redirect included, is HttpStatus with the status as code
    // and a message naming only the number.
    if (c.kind == ErrorKind::HttpStatus) {
      EXPECT_EQ(error->code, c.status);
      EXPECT_EQ(error->message, "HTTP status " + std::to_string(c.status));
    }
    EXPECT_EQ(error->message.find("S3CR3T"), std::string::npos);
    EXPECT_EQ(error->message.find("weather.example"), std::string::npos);
  }
}

TEST_F(HttpClientTest, refusesHeaderValuesThatCouldEndTheLineAndSendsNothing) {
  const HttpHeaderField bad[] = {
      {"Authorization", "Bearer x\r\nX-Injected: 1"},
      {"Authorization", "Bearer x\n"},
      {"Authorization", std::string("Bearer \0x", 9)},
      {"Bad Name", "v"},
      {"Bad:Name", "v"},
      {"", "v"},
  };
  for (const auto& field : bad) {
    SCOPED_TRACE(field.name);
    bool called = false;
    std::optional<foundation::Error> error;
    client_.requestText(HttpRequest::get(kSecretUrl).withHeader(field.name, field.value),
                        [&](Result<std::string> r) {
                          called = true;
                          if (!r.ok()) error = r.error();
                        });
    // A refused header field is reported later like any answer, and no request reaches the
    // transport.
    EXPECT_FALSE(called);  // even an immediate refusal arrives later
    run();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, ErrorKind::InvalidInput);
    // The message must not echo the refused header value.
    EXPECT_EQ(error->message.find("Bearer"), std::string::npos);
  }
  EXPECT_EQ(fake_->requestCount(), 0u);
}

TEST_F(HttpClientTest, readsLatin1BodiesAsUtf8Text) {
  std::optional<Result<std::string>> answer;
  client_.requestText(HttpRequest::get(kSecretUrl),
                      [&](Result<std::string> r) { answer = std::move(r); });
  // With a Latin-1 charset, a byte above 0x7F is turned into its two-byte UTF-8 form.
  fake_->respond(0, 200, "caf\xe9", "text/plain; charset=ISO-8859-1");
  run();
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ(answer->value(), "caf\xc3\xa9");
}

TEST_F(HttpClientTest, answersStillArriveAfterTheClientIsGone) {
  std::optional<Result<json::Value>> answer;
  {
    HttpClient shortLived(fake_);
    shortLived.requestJson(HttpRequest::get(kSecretUrl).withTimeout(5),
                           [&](Result<json::Value> r) { answer = std::move(r); });
  }
  // The client is already destroyed, yet the answer is still delivered through the main loop.
  fake_->respond(0, 200, "42");  // a bare scalar is a JSON answer too
  run();
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ((*answer)->asInt64(), 42);
}

}  // namespace
}  // namespace corvane::net

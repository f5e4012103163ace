// The HTTP front of the service, in this process, against clients that send what they like:
// bodies without a length, endless or inflating bodies, requests left half-written.
#include "service/HttpFrontend.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/ServiceCredentials.h"
#include "tests/service/RawTlsClient.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::service {
namespace {

using testing::gzipOfZeros;
using testing::RawTlsClient;

std::string chunked(const std::string& body) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", body.size());
  return size + body + "\r\n";
}

class HttpFrontendTest : public ::testing::Test {
 protected:
  // Silence in the middle of a request is allowed for long, so that only the bounds under
  // test can end a connection early.
  void start(ServerLimits limits = patientLimits(), DocumentOptions documents = {},
             double answerDelaySeconds = 0) {
    auto credentials = ServiceCredentials::prepare(env_.deviceDir());
    ASSERT_TRUE(credentials) << credentials.error().message;
    secret_ = credentials->apiSecret;
    ServiceConfig config;
    config.apiSecret = secret_;
    config.documents = std::move(documents);
    config.answerDelaySeconds = answerDelaySeconds;
    service_ = std::make_unique<WeatherService>(
        config, ResponseCipher::fromKey(credentials->clientKey.get()).value(), clock_);
    frontend_ = std::make_unique<HttpFrontend>(*service_, credentials->certificateFile,
                                               credentials->tlsKeyFile, limits);
    auto port = frontend_->bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error().message;
    port_ = *port;
    server_ = std::thread([this] { frontend_->run(); });
  }

  static ServerLimits patientLimits() {
    ServerLimits limits;
    limits.handshakeTimeoutSeconds = 60;
    limits.headTimeoutSeconds = 60;
    limits.readTimeoutSeconds = 60;
    limits.requestTimeoutSeconds = 60;
    return limits;
  }

  ~HttpFrontendTest() override {
    if (server_.joinable()) {
      frontend_->stop();
      server_.join();
    }
  }

  std::string tokenPath() const {
    return "/app/corvane/v2/gettoken.aspx?id=6499000001&secret=" + secret_;
  }
  std::string post(const std::string& headers) const {
    return "POST " + tokenPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
  }

  corvane::testing::TestEnvironment env_;
  foundation::VirtualClock clock_{1'000'000.0};
  std::string secret_;
  std::unique_ptr<WeatherService> service_;
  std::unique_ptr<HttpFrontend> frontend_;
  std::thread server_;
  int port_ = 0;
};

TEST_F(HttpFrontendTest, aPortInUseIsRefusedWithTheAddressAndTheReason) {
  start();
  auto credentials = ServiceCredentials::prepare(env_.deviceDir());
  ASSERT_TRUE(credentials);
  HttpFrontend second(*service_, credentials->certificateFile, credentials->tlsKeyFile);
  auto port = second.bind("127.0.0.1", port_);
  ASSERT_FALSE(port);
  EXPECT_EQ(port.error().message,
            "cannot listen on 127.0.0.1:" + std::to_string(port_) + ": Address already in use");
}

TEST_F(HttpFrontendTest, aPostWithoutLengthHasAnEmptyBodyAndIsAnsweredAtOnce) {
  start();
  // The client gives up long before the server's 60 seconds of patience would run out.
  RawTlsClient client(port_, 5);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.send(post("")));
  auto answer = client.readAnswer();
  EXPECT_EQ(answer.status, 200) << answer.head;
  EXPECT_NE(answer.body.find("access_token"), std::string::npos);
  // The connection is still in step: a second request on it is answered too.
  ASSERT_TRUE(client.send(post("Content-Length: 3\r\n") + "a=b"));
  EXPECT_EQ(client.readAnswer().status, 200);
}

TEST_F(HttpFrontendTest, bodiesWithinTheLimitAreReadAndDropped) {
  start();
  RawTlsClient client(port_, 5);
  ASSERT_TRUE(client.send(post("Transfer-Encoding: chunked\r\n") + chunked(std::string(1000, 'x')) +
                          chunked(std::string(60000, 'y')) + "0\r\n\r\n"));
  EXPECT_EQ(client.readAnswer().status, 200);
  std::string small = gzipOfZeros(32 * 1024);
  ASSERT_TRUE(client.send(
      post("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(small.size()) + "\r\n") +
      small));
  EXPECT_EQ(client.readAnswer().status, 200);
}

TEST_F(HttpFrontendTest, bodiesPastTheLimitAreRefusedBeforeTheyAreRead) {
  start();
  const std::string bomb = gzipOfZeros(64u << 20);  // about 62 KB on the wire
  ASSERT_LT(bomb.size(), 70'000u);
  struct Case {
    const char* name;
    std::string headers;
    std::string piece;  // sent over and over until the server answers
  };
  const std::vector<Case> cases{
      {"chunked", "Transfer-Encoding: chunked\r\n", chunked(std::string(65536, 'x'))},
      {"gzip inflating to 64 MB",
       "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n", bomb},
      {"chunked gzip", "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked(bomb)},
      {"announced 256 MB", "Content-Length: 268435456\r\n", std::string(65536, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawTlsClient client(port_, 10);
    ASSERT_TRUE(client.send(post(c.headers)));
    std::size_t sent = 0;
    bool once = false;
    auto answer = client.streamUntilAnswered(
        [&] {
          // The gzip body is one whole body; send it once, then nothing more to add.
          if (c.piece == bomb) return once ? std::string() : (once = true, c.piece);
          return c.piece;
        },
        256u << 20, sent);
    EXPECT_EQ(answer.status, 413) << answer.head;
    EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
    EXPECT_LT(sent, 16u << 20) << "the server kept reading";
    EXPECT_TRUE(client.closedByServer());
  }
  // Still serving.
  RawTlsClient after(port_, 5);
  ASSERT_TRUE(after.send(post("")));
  EXPECT_EQ(after.readAnswer().status, 200);
}

TEST_F(HttpFrontendTest, framingThatLeavesTheBodysEndUnknownIsRefused) {
  start();
  for (const char* headers : {"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
                              "Transfer-Encoding: gzip, chunked\r\n", "Content-Length: 5x\r\n",
                              "Content-Length: 1\r\nContent-Length: 2\r\n"}) {
    SCOPED_TRACE(headers);
    RawTlsClient client(port_, 5);
    ASSERT_TRUE(client.send(post(headers)));
    EXPECT_EQ(client.readAnswer().status, 400);
    EXPECT_TRUE(client.closedByServer());
  }
}

TEST_F(HttpFrontendTest, bytesServedFromMemoryAreAnsweredAsOnAConnection) {
  start();
  // Two requests in one go, then one whose body is too large: three answers, then the end.
  const std::string out =
      frontend_->serveBytes(post("") + post("") + post("Content-Length: 70000\r\n") + post(""));
  std::vector<std::string> statuses;
  for (std::size_t at = out.find("HTTP/1.1 "); at != std::string::npos;
       at = out.find("HTTP/1.1 ", at + 1))
    statuses.push_back(out.substr(at + 9, 3));
  EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "413"})) << out;
}

// A document's ciphertext, of any size, costs brotli at full effort some forty times gzip's
// time for a percent less.
TEST_F(HttpFrontendTest, documentsAreGzippedWhereTheClientWouldTakeBrotli) {
  start();
  const std::string tokenAnswer = frontend_->serveBytes(post(""));
  const auto tokenStart = tokenAnswer.find("\"access_token\":\"");
  ASSERT_NE(tokenStart, std::string::npos) << tokenAnswer;
  const auto valueStart = tokenStart + 16;
  const std::string token =
      tokenAnswer.substr(valueStart, tokenAnswer.find('"', valueStart) - valueStart);
  auto codingOf = [this, &token](const std::string& request, const std::string& accepted) {
    const std::string answer =
        frontend_->serveBytes(request + "Accept-Encoding: " + accepted +
                              "\r\nAuthorization: Bearer " + token + "\r\n\r\n");
    const auto at = answer.find("Content-Encoding: ");
    return at == std::string::npos ? std::string("none")
                                   : answer.substr(at + 18, answer.find('\r', at) - at - 18);
  };
  auto weather = [this](const std::string& latitude) {
    return "GET /app/corvane/v2/getweather.aspx?id=6499000001&secret=" + secret_ +
           "&latitude=" + latitude + "&longitude=139.69 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  };
  const std::string refusal = weather("999");  // a short plain text
  const std::string document = weather("35.68");
  EXPECT_EQ(codingOf(refusal, "gzip, deflate, br"), "br");
  EXPECT_EQ(codingOf(document, "gzip, deflate, br"), "gzip");
  EXPECT_EQ(codingOf(document, "br"), "none");
  EXPECT_EQ(codingOf(document, "gzip"), "gzip");
}

TEST_F(HttpFrontendTest, twoHundredFiftySixTricklingClientsLeaveRoomForAProbe) {
  start();
  // Each holds a request it never finishes, a header byte at a time: with patient limits
  // the server may keep every one of them for a minute.
  std::vector<std::unique_ptr<RawTlsClient>> slow;
  for (int i = 0; i < 256; ++i) {
    slow.push_back(std::make_unique<RawTlsClient>(port_, 5));
    ASSERT_TRUE(slow.back()->connected()) << "client " << i;
    ASSERT_TRUE(slow.back()->send("GET /app/corvane/v2/getipaddress.aspx HTTP/1.1\r\nHost: x"));
  }
  for (auto& client : slow) ASSERT_TRUE(client->send("x"));

  // From another address, beside them all.
  RawTlsClient probe(port_, 5, "127.0.0.2");
  ASSERT_TRUE(probe.connected());
  ASSERT_TRUE(probe.send(post("")));
  EXPECT_EQ(probe.readAnswer().status, 200);

  // They were all still there while the probe was answered, and still are.
  for (auto& client : slow) {
    ASSERT_TRUE(client->send("x"));
    client->setTimeout(0);
    EXPECT_FALSE(client->closedByServer());
  }
}

// A TCP connection to the server that never starts TLS, whose reads wait `waitSeconds` at
// most; -1 when it fails.
int silentConnection(int port, long waitSeconds = 5) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  timeval wait{waitSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

// Past the bound a newcomer is never refused while a held connection only waits for its peer:
// the one that has gone longest without a step (its hello, its handshake, an answer) makes
// room, be it half-way through a request or idle since an answer. Silent connections, that
// never said hello, have a bound of their own and make room for each other.
TEST_F(HttpFrontendTest, connectionsPastTheBoundsCloseTheOneLongestWithoutAStep) {
  ServerLimits limits = patientLimits();
  limits.maxConnections = 3;
  limits.maxSilentConnections = 2;
  start(limits);
  auto connect = [&] { return std::make_unique<RawTlsClient>(port_, 5); };
  // Each has done its handshake and begun a request that it never ends; the first is oldest.
  std::vector<std::unique_ptr<RawTlsClient>> begun;
  for (int i = 0; i < 2; ++i) {
    begun.push_back(connect());
    ASSERT_TRUE(begun.back()->connected());
    ASSERT_TRUE(begun.back()->send("GET / HTTP/1.1\r\n"));
  }
  // Each newcomer is answered and held on, idle, so that the places stay taken.
  std::vector<std::unique_ptr<RawTlsClient>> answered;
  auto expectAnswered = [&] {
    auto& client = answered.emplace_back(connect());
    ASSERT_TRUE(client->connected());
    ASSERT_TRUE(client->send(post("")));
    EXPECT_EQ(client->readAnswer().status, 200);
  };
  expectAnswered();  // a third place is free
  for (RawTlsClient* gone : {begun[0].get(), begun[1].get(), answered[0].get()}) {
    expectAnswered();
    EXPECT_TRUE(gone->closedByServer());
  }
  for (auto& kept : answered) {
    if (kept == answered[0]) continue;
    kept->setTimeout(0);
    EXPECT_FALSE(kept->closedByServer());
  }

  std::vector<int> silent;
  for (int i = 0; i < 3; ++i) {
    silent.push_back(silentConnection(port_));
    ASSERT_GE(silent.back(), 0);
  }
  char byte = 0;
  EXPECT_EQ(::recv(silent[0], &byte, 1, 0), 0) << "the oldest silent one makes room";
  timeval none{0, 100'000};
  ::setsockopt(silent[1], SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
  EXPECT_EQ(::recv(silent[1], &byte, 1, 0), -1) << "the others stay";
  for (int fd : silent) ::close(fd);
}

// A connection that is being answered never gives way: when every place is taken by one, a
// newcomer is closed at once, before its handshake.
TEST_F(HttpFrontendTest, aNewcomerIsClosedUnshakenWhenEveryConnectionIsBeingAnswered) {
  ServerLimits limits = patientLimits();
  limits.maxConnections = 2;
  start(limits, {}, /*answerDelaySeconds=*/3);
  const std::string tokenAnswer = frontend_->serveBytes(post(""));
  const auto valueStart = tokenAnswer.find("\"access_token\":\"") + 16;
  const std::string token =
      tokenAnswer.substr(valueStart, tokenAnswer.find('"', valueStart) - valueStart);
  const std::string weather =
      "GET /app/corvane/v2/getweather.aspx?id=6499000001&secret=" + secret_ +
      "&latitude=35.7&longitude=139.7 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Authorization: Bearer " +
      token + "\r\n\r\n";
  RawTlsClient first(port_, 10);
  RawTlsClient second(port_, 10, "127.0.0.2");
  ASSERT_TRUE(first.send(weather));
  ASSERT_TRUE(second.send(weather));
  // Half a second for the server to take both requests in; their answers take three.
  first.setTimeout(0.5);
  ASSERT_FALSE(first.closedByServer());
  first.setTimeout(10);
  bool shut = false;
  for (int attempt = 0; attempt < 20 && !shut; ++attempt)
    shut = !RawTlsClient(port_, 1).connected();
  EXPECT_TRUE(shut);
  EXPECT_EQ(first.readAnswer().status, 200);
  EXPECT_EQ(second.readAnswer().status, 200);
}

// A client's TLS hello, as the first bytes a client sends.
std::string clientHello() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(context);
  BIO* out = BIO_new(BIO_s_mem());
  SSL_set_bio(ssl, BIO_new(BIO_s_mem()), out);
  SSL_set_connect_state(ssl);
  SSL_do_handshake(ssl);  // writes the hello, then wants the server's answer
  char* bytes = nullptr;
  const long size = BIO_get_mem_data(out, &bytes);
  std::string hello(bytes, static_cast<std::size_t>(std::max(size, 0L)));
  SSL_free(ssl);
  SSL_CTX_free(context);
  return hello;
}

// Neither a handshake nor a request's head may take longer than its own time, however the
// bytes trickle and however patient the server is otherwise.
TEST_F(HttpFrontendTest, aHandshakeOrAHeadThatTakesTooLongIsCut) {
  ServerLimits limits = patientLimits();
  limits.handshakeTimeoutSeconds = 1;
  limits.headTimeoutSeconds = 1;
  start(limits);
  {
    SCOPED_TRACE("a hello, then nothing");
    const int stalled = silentConnection(port_, 10);
    ASSERT_GE(stalled, 0);
    const std::string hello = clientHello();
    ASSERT_FALSE(hello.empty());
    ASSERT_EQ(::send(stalled, hello.data(), hello.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(hello.size()));
    // The server's own handshake messages come first, then the end.
    char bytes[4096];
    ssize_t got = 0;
    while ((got = ::recv(stalled, bytes, sizeof bytes, 0)) > 0) {
    }
    EXPECT_EQ(got, 0) << "the handshake was not cut within 10 seconds";
    ::close(stalled);
  }
  for (bool sendsAByte : {false, true}) {
    SCOPED_TRACE(sendsAByte ? "a header byte every 0.2 s" : "silent after the handshake");
    RawTlsClient client(port_, 10);
    ASSERT_TRUE(client.connected());
    client.setTimeout(0.2);
    ASSERT_TRUE(client.send("GET /app/corvane/v2/getipaddress.aspx HTTP/1.1\r\nX: "));
    bool closed = false;
    for (int tick = 0; tick < 50 && !closed; ++tick)
      closed = client.closedByServer() || (sendsAByte && !client.send("x"));
    EXPECT_TRUE(closed) << "still open after 10 seconds";
  }
}

// The header fields a client sends count, up to the bound and not one more.
TEST_F(HttpFrontendTest, aRequestPastTheHeaderFieldBoundIsAnswered431) {
  start();
  for (std::size_t fields : {64u, 65u}) {
    SCOPED_TRACE(fields);
    std::string headers;  // post() sends Host as well
    for (std::size_t i = 1; i < fields; ++i) headers += "X-Field-" + std::to_string(i) + ": 1\r\n";
    RawTlsClient client(port_, 5);
    ASSERT_TRUE(client.send(post(headers)));
    EXPECT_EQ(client.readAnswer().status, fields <= 64 ? 200 : 431);
  }
}

TEST_F(HttpFrontendTest, elevenHundredConnectionsFromOneClientLeaveRoomForOthers) {
  // The client's descriptors and the server's live in this process.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_max < 4096) GTEST_SKIP() << "needs 4096 open files, the system allows fewer";
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  start();
  // Connections that never start their handshake: with patient limits the server would keep
  // each for a minute.
  std::vector<int> flood;
  for (int i = 0; i < 1100; ++i) {
    flood.push_back(silentConnection(port_));
    ASSERT_GE(flood.back(), 0) << i;
  }
  // From another address, and from the flood's own, as every local client comes.
  for (const char* from : {"127.0.0.2", "127.0.0.1"}) {
    int answered = 0;
    for (int i = 0; i < 28; ++i) {
      RawTlsClient probe(port_, 5, from);
      answered += probe.connected() && probe.send(post("")) && probe.readAnswer().status == 200;
    }
    EXPECT_EQ(answered, 28) << from;
  }
  for (int fd : flood) ::close(fd);
}

TEST_F(HttpFrontendTest, pipelinedRequestsAreAnsweredInTurn) {
  start();
  RawTlsClient client(port_, 5);
  ASSERT_TRUE(client.send(post("Content-Length: 3\r\n") + "abc" + post("") +
                          "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(client.readAnswer().status, 200);
  EXPECT_EQ(client.readAnswer().status, 200);
  EXPECT_EQ(client.readAnswer().status, 404);
}

TEST_F(HttpFrontendTest, aClientThatWaitsToBeToldToGoOnIsToldOnce) {
  start();
  RawTlsClient client(port_, 5);
  ASSERT_TRUE(client.send(post("Expect: 100-continue\r\nContent-Length: 3\r\n")));
  EXPECT_EQ(client.readAnswer().status, 100);
  ASSERT_TRUE(client.send("abc"));
  auto answer = client.readAnswer();
  EXPECT_EQ(answer.status, 200) << answer.head;
  EXPECT_NE(answer.body.find("access_token"), std::string::npos);
}

TEST_F(HttpFrontendTest, aClientSilentInTheMiddleOfARequestIsDropped) {
  ServerLimits limits = patientLimits();
  limits.readTimeoutSeconds = 1;
  start(limits);
  RawTlsClient client(port_, 10);
  ASSERT_TRUE(client.send("GET /app/corvane/v2/getipaddress.aspx HTTP/1.1\r\n"));
  EXPECT_TRUE(client.closedByServer()) << "still open after 10 seconds";
}

TEST_F(HttpFrontendTest, aRequestThatTricklesIsCutAtItsDeadline) {
  ServerLimits limits = patientLimits();
  limits.requestTimeoutSeconds = 2;
  start(limits);
  RawTlsClient client(port_, 10);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.send("GET /app/corvane/v2/getipaddress.aspx HTTP/1.1\r\n"));
  client.setTimeout(0.2);
  // A header byte every 0.2 s: never silent for long, yet the request ends after 2 seconds.
  int bytes = 0;
  bool closed = false;
  while (!closed && bytes < 50) {
    closed = client.closedByServer() || !client.send("X");
    ++bytes;
  }
  EXPECT_TRUE(closed) << "still open after 10 seconds";
  EXPECT_GE(bytes, 3);
}

}  // namespace
}  // namespace corvane::service

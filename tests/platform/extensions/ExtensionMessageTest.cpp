// The wire form of messages between a host and an extension's process, and the two ends of a
// socket passing them.

#include "platform/extensions/ExtensionMessage.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/extensions/MessageSocket.h"
#include "platform/foundation/MainLoop.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::extensions {
namespace {

// Same id and size always give the same message, so decoded messages can be compared with a fresh
// copy. The header holds non-ASCII text and escaped quotes; payload byte i is i*7 cut to a byte
// (byte 40 is 280-256 = 24).
Message sample(int id, std::size_t payloadBytes) {
  Message message;
  message.header = json::Value::object({{"id", id}, {"text", "晴 ~ \"quoted\""}});
  for (std::size_t i = 0; i < payloadBytes; ++i) {
    message.payload.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return message;
}

TEST(FrameDecoderTest, decodesMessagesWhateverPiecesTheBytesComeIn) {
  std::vector<std::uint8_t> stream;
  for (int id = 0; id < 3; ++id) {
    // The middle frame carries 70,000 payload bytes, so it spans many 4096-byte pieces.
    auto frame = encodeFrame(sample(id, id == 1 ? 70'000 : 0)).value();
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  // Pieces of 1 and 5 bytes split the magic and the length fields across feed calls. Feeding the
  // whole stream at once needs next() to give up all three messages from one feed.
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, stream.size()}) {
    SCOPED_TRACE(piece);
    FrameDecoder decoder;
    std::vector<Message> decoded;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      const std::size_t size = std::min(piece, stream.size() - at);
      ASSERT_TRUE(decoder.feed({stream.data() + at, size}));
      while (auto message = decoder.next()) decoded.push_back(std::move(*message));
    }
    ASSERT_EQ(decoded.size(), 3u);
    for (int id = 0; id < 3; ++id) {
      const Message expected = sample(id, id == 1 ? 70'000 : 0);
      EXPECT_EQ(decoded[id].header, expected.header);
      EXPECT_EQ(decoded[id].payload, expected.payload);
    }
  }
}

TEST(FrameDecoderTest, refusesDamagedStreamsForGood) {
  // Builds only the start of a frame: the four magic bytes, then the header and payload lengths,
  // each as 32-bit little-endian (2 becomes 02 00 00 00).
  auto withLengths = [](std::uint32_t header, std::uint32_t payload) {
    std::vector<std::uint8_t> bytes = {'C', 'V', 'X', '1'};
    for (std::uint32_t value : {header, payload}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back((value >> shift) & 0xff);
    }
    return bytes;
  };
  // A two-byte header "42" is valid JSON but not an object.
  auto notAnObject = withLengths(2, 0);
  notAnObject.push_back('4');
  notAnObject.push_back('2');
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"wrong magic", {'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '2', '0', '0'}},
      {"header over the limit", withLengths(kMaxHeaderBytes + 1, 0)},
      {"payload over the limit", withLengths(2, kMaxPayloadBytes + 1)},
      {"header not an object", notAnObject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameDecoder decoder;
    // Damage must show both in feed's return value and in failed().
    EXPECT_FALSE(decoder.feed(c.bytes));
    EXPECT_TRUE(decoder.failed());
    const auto good = encodeFrame(sample(1, 0)).value();
    // Once failed, the decoder refuses even a well-formed frame and yields nothing more.
    EXPECT_FALSE(decoder.feed(good)) << "nothing after damage is trusted";
    EXPECT_FALSE(decoder.next());
  }
}

TEST(ReplyErrorTest, errorsCrossWithTheirKindMessageAndCode) {
  const foundation::Error sent{foundation::ErrorKind::HttpStatus, "no weather", 503};
  // errorJson and replyError round-trip kind, message and code. A reply carrying "result" gives no
  // error. An "error" that is a bare string still counts as an error, of kind Unavailable.
  auto received = replyError(json::Value::object({{"id", 1}, {"error", errorJson(sent)}}));
  ASSERT_TRUE(received);
  EXPECT_EQ(received->kind, sent.kind);
  EXPECT_EQ(received->message, sent.message);
  EXPECT_EQ(received->code, 503);
  EXPECT_FALSE(replyError(json::Value::object({{"id", 1}, {"result", json::Value::object()}})));
  EXPECT_EQ(replyError(json::Value::object({{"error", "garbled"}}))->kind,
            foundation::ErrorKind::Unavailable);
}

class MessageSocketTest : public ::testing::Test {
 protected:
  // A connected pair of Unix stream sockets: each test adopts fds[0] as the reading end and
  // usually fds[1] as the writing end.
  MessageSocketTest() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
  testing::TestEnvironment environment;
  int fds[2] = {-1, -1};
};

TEST_F(MessageSocketTest, deliversMessagesOnTheMainLoopThenTheEndOnce) {
  std::vector<Message> received;
  int closedCalls = 0;
  std::optional<foundation::Error> closedWith;
  auto reader = MessageSocket::adopt(
      fds[0], [&](Message message) { received.push_back(std::move(message)); },
      [&](std::optional<foundation::Error> failure) {
        ++closedCalls;
        closedWith = failure;
      });
  // The writer has no callbacks; it only sends.
  auto writer = MessageSocket::adopt(fds[1], {}, {});
  ASSERT_TRUE(writer->send(sample(1, 3)));
  // A large payload that must still arrive as one whole message.
  ASSERT_TRUE(writer->send(sample(2, 600'000)));
  // Waits in real time, bounded by 30, until two messages have reached the reader's side.
  ASSERT_TRUE(reader->waitForArrivals(2, 30));
  // Arrivals are held until the main loop runs, so the callback has not fired yet.
  EXPECT_TRUE(received.empty()) << "handed on by the main loop only";
  environment.runUntilIdle();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].payload, sample(2, 600'000).payload);

  writer.reset();                               // the peer goes away
  ASSERT_TRUE(reader->waitForArrivals(3, 30));  // the end counts as arrived
  environment.runUntilIdle();
  // The close callback runs exactly once, and without an error, for a peer that closes normally.
  EXPECT_EQ(closedCalls, 1);
  EXPECT_FALSE(closedWith) << "a peer that leaves is no failure";
  EXPECT_FALSE(reader->send(sample(3, 0))) << "nobody to send to";
}

TEST_F(MessageSocketTest, aDamagedStreamEndsTheConnectionWithAnError) {
  std::optional<foundation::Error> closedWith;
  bool closed = false;
  auto reader = MessageSocket::adopt(
      fds[0], [](Message) {},
      [&](std::optional<foundation::Error> failure) {
        closed = true;
        closedWith = failure;
      });
  const char garbage[] = "GET / HTTP/1.1\r\n\r\n";
  // Raw bytes written past MessageSocket, so they carry no framing; sizeof also counts the
  // trailing NUL.
  ASSERT_GT(::write(fds[1], garbage, sizeof garbage), 0);
  ASSERT_TRUE(reader->waitForArrivals(1, 30));
  environment.runUntilIdle();
  EXPECT_TRUE(closed);
  ASSERT_TRUE(closedWith);
  // A stream the decoder refuses closes the connection with a Parse error.
  EXPECT_EQ(closedWith->kind, foundation::ErrorKind::Parse);
  ::close(fds[1]);
}

TEST_F(MessageSocketTest, aMessageOverTheLimitsFailsAloneAndTheConnectionGoesOn) {
  std::vector<Message> received;
  auto reader = MessageSocket::adopt(
      fds[0], [&](Message message) { received.push_back(std::move(message)); }, {});
  auto writer = MessageSocket::adopt(fds[1], {}, {});
  Message large = sample(1, 0);
  // 2 << 20 is 2,097,152 bytes of 'N', past what a frame's header may hold, so encodeFrame refuses
  // it.
  large.header.set("contentState", std::string(2 << 20, 'N'));
  EXPECT_FALSE(encodeFrame(large));
  const auto sent = writer->send(large);
  ASSERT_FALSE(sent);
  // The oversize send fails with InvalidInput. The next send still arrives and is the only message
  // received, so the refusal left the stream usable.
  EXPECT_EQ(sent.error().kind, foundation::ErrorKind::InvalidInput);
  ASSERT_TRUE(writer->send(sample(2, 0)));
  ASSERT_TRUE(reader->waitForArrivals(1, 30));
  environment.runUntilIdle();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].header["id"].asInt64(), 2);
}

}  // namespace
}  // namespace corvane::extensions

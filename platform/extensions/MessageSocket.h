#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/Result.h"
#include "platform/extensions/ExtensionMessage.h"

namespace corvane::extensions {

// One end of a stream socket between a host and an extension's process. Sends whole messages
// (from any thread; sends do not interleave) and reads on a thread of its own: each message
// that arrives, then the end of the stream, is handed to the main loop, where `receive` and
// then `closed` run (closed exactly once, after the last message; with an error when the
// stream was damaged, with nullopt when the peer simply went away).
//
// Owns the descriptor. The callbacks hold nothing of the socket: they may drop it. Closing
// (or destroying) the socket stops the reader and calls no callback any more.
class MessageSocket : public std::enable_shared_from_this<MessageSocket> {
 public:
  using Receive = std::function<void(Message)>;
  using Closed = std::function<void(std::optional<foundation::Error>)>;

  static std::shared_ptr<MessageSocket> adopt(int fd, Receive receive, Closed closed);
  ~MessageSocket();
  MessageSocket(const MessageSocket&) = delete;
  MessageSocket& operator=(const MessageSocket&) = delete;

  // Writes one message; an Io error when the peer is gone, InvalidInput (and nothing sent)
  // when the message is past the size limits.
  foundation::Status send(const Message& message);
  // Shuts the socket down and waits for the reader. Main thread.
  void close();

  // Blocks until `count` messages have arrived in all (read off the socket, whether or not the
  // main loop has handed them on yet) or the stream has ended; false when `timeoutSeconds` of
  // real time pass first. For callers that must not let the main loop run dry meanwhile
  // (tests, runs on a virtual clock).
  bool waitForArrivals(std::uint64_t count, double timeoutSeconds);

 private:
  MessageSocket(int fd, Receive receive, Closed closed);
  void noteArrival(bool ended);  // reader thread

  int fd_;
  Receive receive_;
  Closed closed_;
  std::mutex sendMutex_;
  std::thread reader_;
  bool closing_ = false;  // main thread

  std::mutex arrivalMutex_;
  std::condition_variable arrival_;
  std::uint64_t arrived_ = 0;
  bool ended_ = false;
};

}  // namespace corvane::extensions

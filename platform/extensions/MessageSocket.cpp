#include "platform/extensions/MessageSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/foundation/MainLoop.h"

namespace corvane::extensions {

std::shared_ptr<MessageSocket> MessageSocket::adopt(int fd, Receive receive, Closed closed) {
  std::shared_ptr<MessageSocket> socket(
      new MessageSocket(fd, std::move(receive), std::move(closed)));
  std::weak_ptr<MessageSocket> weak = socket;
  // The reader holds the socket weakly (a socket nobody keeps closes itself) and touches it
  // only to count arrivals: the socket joins the reader before it goes.
  socket->reader_ = std::thread([weak, fd, raw = socket.get()] {
    FrameDecoder decoder;
    std::optional<foundation::Error> failure;
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (;;) {
      const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      auto fed = decoder.feed({chunk.data(), static_cast<std::size_t>(got)});
      while (auto message = decoder.next()) {
        // Queued before it counts, so whoever waits for it finds it on the loop.
        foundation::MainLoop::main().async(
            [weak, held = std::make_shared<Message>(std::move(*message))] {
              auto self = weak.lock();
              if (self && !self->closing_ && self->receive_) self->receive_(std::move(*held));
            });
        raw->noteArrival(false);
      }
      if (!fed) {
        failure = fed.error();
        break;
      }
    }
    foundation::MainLoop::main().async([weak, failure] {
      auto self = weak.lock();
      if (!self || self->closing_) return;
      self->closing_ = true;
      auto onClosed = std::move(self->closed_);
      self->receive_ = nullptr;
      if (onClosed) onClosed(failure);
    });
    raw->noteArrival(true);
  });
  return socket;
}

MessageSocket::MessageSocket(int fd, Receive receive, Closed closed)
    : fd_(fd), receive_(std::move(receive)), closed_(std::move(closed)) {}

MessageSocket::~MessageSocket() {
  ::shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  ::close(fd_);
}

foundation::Status MessageSocket::send(const Message& message) {
  auto encoded = encodeFrameHead(message);
  if (!encoded) return encoded.error();
  const std::vector<std::uint8_t>& head = *encoded;
  // The head, then the payload where it lies: a picture is not copied into the frame.
  const std::pair<const std::uint8_t*, std::size_t> parts[] = {
      {head.data(), head.size()}, {message.payload.data(), message.payload.size()}};
  std::lock_guard lock(sendMutex_);
  for (const auto& [data, size] : parts) {
    std::size_t sent = 0;
    while (sent < size) {
      // MSG_NOSIGNAL: a peer that went away is an error here, not a SIGPIPE.
      const ssize_t wrote = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        return foundation::makeError(
            foundation::ErrorKind::Io,
            std::string("the other process is gone: ") + std::strerror(errno));
      }
      sent += static_cast<std::size_t>(wrote);
    }
  }
  return foundation::ok();
}

void MessageSocket::noteArrival(bool ended) {
  {
    std::lock_guard lock(arrivalMutex_);
    if (ended) {
      ended_ = true;
    } else {
      ++arrived_;
    }
  }
  arrival_.notify_all();
}

bool MessageSocket::waitForArrivals(std::uint64_t count, double timeoutSeconds) {
  std::unique_lock lock(arrivalMutex_);
  return arrival_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return ended_ || arrived_ >= count; });
}

void MessageSocket::close() {
  closing_ = true;
  receive_ = nullptr;
  closed_ = nullptr;
  ::shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
}

}  // namespace corvane::extensions

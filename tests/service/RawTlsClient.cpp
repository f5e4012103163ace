/*
 * Runs a TLS client over a loopback TCP connection and exchanges raw HTTP bytes with it. The
 * constructor binds to the source address, connects, switches the socket to non-blocking and
 * completes the handshake before any deadline can expire. `ssl_` is set only when the handshake
 * succeeds, so every later method checks it first. `send`, `readAnswer` and `closedByServer` each
 * retry OpenSSL calls after `waitFor` polls for the direction OpenSSL asked for, until one
 * deadline taken at the start of the call. `buffered_` keeps bytes read past one answer, so
 * `streamUntilAnswered` and the next `readAnswer` start from them.
 */
#include "tests/service/RawTlsClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace corvane::service::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, because a negative poll timeout would wait forever.
// For example, a deadline 5 ms ago gives -5, which becomes 0, and poll returns at once.
int millisecondsLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// The timeout is truncated to whole milliseconds: 0.0015 s becomes 1 ms.
RawTlsClient::RawTlsClient(int port, double timeoutSeconds, const char* sourceAddress)
    : timeoutMilliseconds_(static_cast<int>(timeoutSeconds * 1000)) {
  // A server that closes while we write must fail the write, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  // Binding before connect makes the server see `sourceAddress` as the peer. On any failure `ssl_`
  // stays null, so `connected()` is false, and the destructor still closes `fd_`.
  if (fd_ < 0 || ::inet_pton(AF_INET, sourceAddress, &source.sin_addr) != 1 ||
      ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
    return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The connect happens while the socket is still blocking, before the handshake deadline is set.
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // `context_` is stored even if `SSL_new` then fails, because the destructor frees it.
  context_ = SSL_CTX_new(TLS_client_method());
  SSL* ssl = context_ ? SSL_new(context_) : nullptr;
  if (!ssl) return;
  SSL_set_fd(ssl, fd_);
  // A single deadline covers the whole handshake, however many round trips it needs.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds_);
  while (true) {
    int result = SSL_connect(ssl);
    if (result == 1) {
      ssl_ = ssl;
      return;
    }
    int error = SSL_get_error(ssl, result);
    short events = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
        !waitFor(events, millisecondsLeft(end))) {
      // The handshake object is freed here because it was never stored in `ssl_`. Clearing the
      // error queue keeps stale errors out of later OpenSSL calls on this thread.
      SSL_free(ssl);
      ERR_clear_error();
      return;
    }
  }
}

// The SSL object is freed before its context, and the socket it uses is closed last.
RawTlsClient::~RawTlsClient() {
  if (ssl_) SSL_free(ssl_);
  if (context_) SSL_CTX_free(context_);
  if (fd_ >= 0) ::close(fd_);
  ERR_clear_error();
}

// Returns false on a timeout or a poll error. After EINTR the poll restarts with the full
// `milliseconds`.
bool RawTlsClient::waitFor(short events, int milliseconds) {
  pollfd p{fd_, events, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// Loops because `SSL_write` may accept only part of the data or ask to wait for either direction.
// The deadline covers the whole buffer, not each write.
bool RawTlsClient::send(const std::string& bytes) {
  if (!ssl_) return false;
  std::size_t sent = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds_);
  while (sent < bytes.size()) {
    int put = SSL_write(ssl_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
      continue;
    }
    int error = SSL_get_error(ssl_, put);
    if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
        !waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, millisecondsLeft(end))) {
      ERR_clear_error();
      return false;
    }
  }
  return true;
}

RawTlsClient::Answer RawTlsClient::readAnswer() {
  Answer answer;
  if (!ssl_) return answer;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds_);
  std::size_t headEnd = std::string::npos;
  std::size_t bodyLength = 0;
  char chunk[16384];
  while (true) {
    // The head is parsed once per call. After that, `headEnd` points past the blank line, and
    // later rounds only wait for the body.
    if (headEnd == std::string::npos) {
      headEnd = buffered_.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        answer.head = buffered_.substr(0, headEnd);
        // The status is read only after the exact prefix "HTTP/1.1 ": "HTTP/1.1 404 Not Found"
        // gives `atoi` "404 Not Found", which is 404. Any other status line leaves 0.
        if (answer.head.rfind("HTTP/1.1 ", 0) == 0)
          answer.status = std::atoi(answer.head.c_str() + 9);
        // The match is case-sensitive and takes the first occurrence; 16 is the length of the
        // searched text. Without it, `bodyLength` stays 0 and the answer ends at the blank line.
        auto length = answer.head.find("Content-Length: ");
        if (length != std::string::npos)
          bodyLength = std::strtoul(answer.head.c_str() + length + 16, nullptr, 10);
        // If "\r\n\r\n" was found at index 30, the body starts at index 34.
        headEnd += 4;
      }
    }
    // Only this answer's bytes are erased, so bytes of a following answer stay in `buffered_` for
    // the next call.
    if (headEnd != std::string::npos && buffered_.size() >= headEnd + bodyLength) {
      answer.body = buffered_.substr(headEnd, bodyLength);
      buffered_.erase(0, headEnd + bodyLength);
      return answer;
    }
    int got = SSL_read(ssl_, chunk, sizeof chunk);
    if (got > 0) {
      buffered_.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    int error = SSL_get_error(ssl_, got);
    if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) ||
        !waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, millisecondsLeft(end))) {
      ERR_clear_error();
      // The status is reset to 0 even when a head was already parsed, so a close or timeout before
      // the whole body arrives counts as no answer. `head` may still be filled.
      answer.status = 0;
      return answer;
    }
  }
}

// Read data is thrown away. Any error other than a wait, including a clean TLS close or a reset,
// counts as closed. Only running out of time gives false.
bool RawTlsClient::closedByServer() {
  if (!ssl_) return true;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds_);
  char chunk[4096];
  while (true) {
    int got = SSL_read(ssl_, chunk, sizeof chunk);
    if (got > 0) continue;  // an answer to the partial request, if any, then the close
    int error = SSL_get_error(ssl_, got);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      ERR_clear_error();
      return true;
    }
    if (!waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, millisecondsLeft(end)))
      return false;
  }
}

// Each round checks for readability before writing, so any answer stops the body. `pending` and
// `offset` keep a piece that was written only in part across rounds. The loop stops on poll
// timeout, hang-up, received data, a read or write failure, an empty piece or the limit.
// `readAnswer` then starts from `buffered_` with its own deadline.
RawTlsClient::Answer RawTlsClient::streamUntilAnswered(
    const std::function<std::string()>& nextPiece, std::size_t limitBytes, std::size_t& sentBytes) {
  sentBytes = 0;
  std::string pending;
  std::size_t offset = 0;
  while (ssl_ && sentBytes < limitBytes) {
    // An answer (or the server's close) ends the body early.
    pollfd p{fd_, POLLIN | POLLOUT, 0};
    // Each poll gets the full timeout again; this loop has no overall deadline.
    if (::poll(&p, 1, timeoutMilliseconds_) <= 0) break;
    if (p.revents & (POLLHUP | POLLERR)) break;
    if (p.revents & POLLIN) {
      // Readable may mean no more than a session ticket after the handshake.
      char chunk[16384];
      int got = SSL_read(ssl_, chunk, sizeof chunk);
      if (got > 0) {
        buffered_.append(chunk, static_cast<std::size_t>(got));
        // Received bytes are assumed to be the start of the answer, so they are kept for
        // `readAnswer` and sending stops.
        break;
      }
      // WANT_READ means a record arrived that carried no application data. Any other result, a
      // close included, stops sending.
      if (SSL_get_error(ssl_, got) != SSL_ERROR_WANT_READ) break;
      // The socket was only readable, so poll again before writing.
      if (!(p.revents & POLLOUT)) continue;
    }
    if (offset == pending.size()) {
      pending = nextPiece();
      offset = 0;
      // An empty piece from `nextPiece` ends the body.
      if (pending.empty()) break;
    }
    int put = SSL_write(ssl_, pending.data() + offset, static_cast<int>(pending.size() - offset));
    if (put > 0) {
      offset += static_cast<std::size_t>(put);
      // The limit is checked only before each write, so `sentBytes` can pass `limitBytes` by up to
      // the rest of one piece.
      sentBytes += static_cast<std::size_t>(put);
      continue;
    }
    int error = SSL_get_error(ssl_, put);
    // A WANT_READ or WANT_WRITE result just goes back to the poll at the top of the loop.
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      ERR_clear_error();
      break;
    }
  }
  return readAnswer();
}

}  // namespace corvane::service::testing

#include "service/TlsConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

void TlsContext::Deleter::operator()(SSL_CTX* context) const {
  SSL_CTX_free(context);
}

Result<TlsContext> TlsContext::fromFiles(const std::string& certificateFile,
                                         const std::string& keyFile) {
  TlsContext tls;
  tls.context_.reset(SSL_CTX_new(TLS_server_method()));
  SSL_CTX* context = tls.context_.get();
  const bool loaded =
      context && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
      SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
      SSL_CTX_check_private_key(context) == 1;
  ERR_clear_error();
  if (!loaded) return makeError(ErrorKind::Tls, "cannot load the TLS certificate or key");
  // Partial writes are finished by write(); a retry may come from the same buffer only.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE);
  return tls;
}

namespace {

using std::chrono::milliseconds;

std::string addressText(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  return text;
}

}  // namespace

TlsConnection::TlsConnection(int fd, const TlsContext& context, Timeouts timeouts, int stopFd)
    : fd_(fd), stopFd_(stopFd), timeouts_(timeouts), ssl_(SSL_new(context.get())) {
  if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) failed_ = true;
}

TlsConnection::~TlsConnection() {
  if (ssl_) SSL_free(ssl_);
  ::close(fd_);
  // Errors of this connection stay with it, not with the thread's next one.
  ERR_clear_error();
}

bool TlsConnection::waitFor(short events, milliseconds idle, bool stopToo) {
  const auto now = Clock::now();
  if (now >= deadline_) return false;
  const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - now) + milliseconds(1);
  const auto wait = std::min(idle, left);
  pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
  int ready;
  do {
    ready = ::poll(fds, stopToo ? 2 : 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  if (stopToo && (fds[1].revents & POLLIN)) return false;
  return fds[0].revents != 0;
}

TlsConnection::Step TlsConnection::stepOf(int result) {
  if (result > 0) return Step::Done;
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
      return Step::WantRead;
    case SSL_ERROR_WANT_WRITE:
      return Step::WantWrite;
    default:
      ERR_clear_error();
      return Step::Failed;
  }
}

bool TlsConnection::handshake(Clock::time_point deadline) {
  deadline_ = deadline;
  while (!failed_) {
    switch (stepOf(SSL_accept(ssl_))) {
      case Step::Done:
        return true;
      case Step::WantRead:
        if (!waitFor(POLLIN, timeouts_.idleRead)) failed_ = true;
        break;
      case Step::WantWrite:
        if (!waitFor(POLLOUT, timeouts_.idleWrite)) failed_ = true;
        break;
      case Step::Failed:
        failed_ = true;
        break;
    }
  }
  return false;
}

bool TlsConnection::waitForRequest(Clock::time_point until) {
  if (failed_) return false;
  if (SSL_pending(ssl_) > 0) return true;
  deadline_ = until;
  const auto idle = std::chrono::duration_cast<milliseconds>(until - Clock::now());
  return waitFor(POLLIN, std::max(idle, milliseconds(0)), /*stopToo=*/true);
}

void TlsConnection::beginRequest(Clock::time_point deadline, std::size_t byteBudget) {
  deadline_ = deadline;
  budget_ = byteBudget;
}

ssize_t TlsConnection::read(char* buffer, std::size_t size) {
  if (failed_ || size == 0) return failed_ ? -1 : 0;
  if (budget_ == 0) {
    failed_ = true;
    return -1;
  }
  const int chunk = static_cast<int>(std::min<std::size_t>({size, budget_, 1 << 20}));
  while (true) {
    const int got = SSL_read(ssl_, buffer, chunk);
    if (got > 0) {
      budget_ -= static_cast<std::size_t>(got);
      return got;
    }
    if (SSL_get_error(ssl_, got) == SSL_ERROR_ZERO_RETURN) return 0;
    const Step step = stepOf(got);
    if (step == Step::Failed ||
        !waitFor(step == Step::WantRead ? POLLIN : POLLOUT, timeouts_.idleRead)) {
      failed_ = true;
      return -1;
    }
  }
}

ssize_t TlsConnection::write(const char* data, std::size_t size) {
  std::size_t written = 0;
  while (!failed_ && written < size) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size - written, 1 << 20));
    const int put = SSL_write(ssl_, data + written, chunk);
    if (put > 0) {
      written += static_cast<std::size_t>(put);
      continue;
    }
    const Step step = stepOf(put);
    if (step == Step::Failed ||
        !waitFor(step == Step::WantRead ? POLLIN : POLLOUT, timeouts_.idleWrite)) {
      failed_ = true;
    }
  }
  return failed_ ? -1 : static_cast<ssize_t>(size);
}

bool TlsConnection::readable() {
  if (failed_) return false;
  return SSL_pending(ssl_) > 0 || waitFor(POLLIN, timeouts_.idleRead);
}

void TlsConnection::finish(bool drain) {
  if (failed_) return;
  // One try at close_notify; a peer that does not read it is no reason to wait.
  SSL_shutdown(ssl_);
  ::shutdown(fd_, SHUT_WR);
  if (!drain) return;
  // Closing with unread bytes makes the kernel send a reset, which can overtake the answer.
  // Read what keeps coming for a short while, then close regardless.
  constexpr std::size_t kMaxDrainBytes = 4 << 20;
  deadline_ = std::min(deadline_, Clock::now() + milliseconds(1000));
  char sink[16384];
  std::size_t drained = 0;
  while (drained < kMaxDrainBytes && waitFor(POLLIN, milliseconds(200))) {
    const ssize_t got = ::recv(fd_, sink, sizeof sink, 0);
    if (got <= 0) break;
    drained += static_cast<std::size_t>(got);
  }
}

void TlsConnection::peerAddress(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    ip = addressText(address, port);
}

void TlsConnection::localAddress(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    ip = addressText(address, port);
}

}  // namespace corvane::service

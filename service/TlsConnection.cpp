#include "service/TlsConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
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
  // Most connections wait between requests; their buffers go back until bytes come.
  SSL_CTX_set_mode(context, SSL_MODE_RELEASE_BUFFERS);
  return tls;
}

TlsConnection::TlsConnection(int fd, const TlsContext& context)
    : fd_(fd), ssl_(SSL_new(context.get())) {
  if (ssl_ && SSL_set_fd(ssl_, fd_) != 1) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
}

TlsConnection::~TlsConnection() {
  if (ssl_) SSL_free(ssl_);
  ::close(fd_);
  // Errors of this connection stay with it, not with the thread's next one.
  ERR_clear_error();
}

TlsConnection::Step TlsConnection::stepOf(int result) {
  if (result > 0) return Step::Done;
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
      return Step::WantRead;
    case SSL_ERROR_WANT_WRITE:
      return Step::WantWrite;
    case SSL_ERROR_ZERO_RETURN:
      return Step::Closed;
    default:
      ERR_clear_error();
      return Step::Failed;
  }
}

TlsConnection::Step TlsConnection::handshake() {
  if (!ssl_) return Step::Failed;
  return stepOf(SSL_accept(ssl_));
}

bool TlsConnection::heardHello() const {
  // SSL_in_before() turns false at the first SSL_accept(), read or not; the state moves on
  // only once a whole hello has been read.
  return ssl_ != nullptr && SSL_get_state(ssl_) != TLS_ST_BEFORE;
}

TlsConnection::Step TlsConnection::read(std::string& into, std::size_t limit) {
  if (!ssl_) return Step::Failed;
  char buffer[16384];
  const int chunk = static_cast<int>(std::min(limit, sizeof buffer));
  if (chunk == 0) return Step::Done;
  const int got = SSL_read(ssl_, buffer, chunk);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
  return stepOf(got);
}

TlsConnection::Step TlsConnection::write(std::string_view data, std::size_t& written) {
  if (!ssl_) return Step::Failed;
  while (written < data.size()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size() - written, 1 << 20));
    const int put = SSL_write(ssl_, data.data() + written, chunk);
    if (put <= 0) return stepOf(put);
    written += static_cast<std::size_t>(put);
  }
  return Step::Done;
}

void TlsConnection::finish() {
  // One try at close_notify; a peer that does not read it is no reason to wait.
  if (ssl_) SSL_shutdown(ssl_);
  ERR_clear_error();
  ::shutdown(fd_, SHUT_WR);
}

TlsConnection::Step TlsConnection::discard(std::size_t& dropped) {
  char sink[16384];
  const ssize_t got = ::recv(fd_, sink, sizeof sink, 0);
  if (got > 0) {
    dropped += static_cast<std::size_t>(got);
    return Step::Done;
  }
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Step::WantRead;
  return Step::Closed;
}

}  // namespace corvane::service

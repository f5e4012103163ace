#include "tests/platform/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace corvane::net::testing {

namespace {

// Port 0 makes the kernel pick a free port, which getsockname then reads back into `port`; the
// socket comes back bound but not listening, and a socket or bind failure aborts the process.
int listenOnLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are both this certificate, as it signs itself; no config database is
  // attached, so `value` must be a plain extension string.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  // X509_add_ext stores its own copy, so the extension is freed here whether or not it was added.
  bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::filesystem::path& pemFile, Names names)
    : pemFile_(pemFile) {
  const bool altNames = names == Names::subjectAltNames;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // `made` carries success from stage to stage: each later stage runs only if all earlier ones
  // succeeded, and any failure leaves context_ null so ok() is false.
  bool made = key && certificate;
  if (made) {
    // Version value 2 is X.509 v3, which the extensions below require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starting an hour in the past makes the certificate valid as soon as a client checks it.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    const char* commonName = altNames ? "localhost" : "127.0.0.1";
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // CA:TRUE lets the PEM file act as its own trust anchor; the alternative names are added only
    // for Names::subjectAltNames.
    made = addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
           (!altNames ||
            addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) &&
           X509_sign(certificate, key, EVP_sha256()) > 0;
  }
  if (made) {
    // Only the certificate is written; the private key lives on only inside the server context.
    FILE* file = std::fopen(pemFile_.c_str(), "w");
    made = file && PEM_write_X509(file, certificate) == 1;
    if (file) std::fclose(file);
  }
  if (made) {
    // The context takes its own references to certificate and key, so the local ones are released
    // below either way.
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_ || SSL_CTX_use_certificate(context_, certificate) != 1 ||
        SSL_CTX_use_PrivateKey(context_, key) != 1) {
      SSL_CTX_free(context_);
      context_ = nullptr;
    }
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
}

SelfSignedCertificate::~SelfSignedCertificate() {
  SSL_CTX_free(context_);
}

LoopbackServer::LoopbackServer(Reply reply, SSL_CTX* tls) : reply_(std::move(reply)), tls_(tls) {
  listenFd_ = listenOnLoopback(port_);
  // The pipe's read end is what serve polls beside the listening socket to learn it must stop.
  if (::listen(listenFd_, 16) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) std::abort();
  // Started last, because serve reads listenFd_ and wakePipe_ as soon as it runs.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  char stop = 's';
  // One byte makes the pipe readable, which serve treats as stop; after the join no other thread
  // touches held_.
  if (::write(wakePipe_[1], &stop, 1) != 1) std::abort();
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listenFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         pathAndQuery;
}

std::vector<std::string> LoopbackServer::requests() const {
  // requests_ is appended to on the server thread, so a copy is taken under the lock.
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The pipe is checked before the listening socket, so no connection is accepted once stop was
    // asked for.
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      // Handled on this thread, so a second client waits until the first one is answered or times
      // out.
      if (fd >= 0) handle(fd);
    }
  }
}

void LoopbackServer::handle(int fd) {
  // A client that stops talking must not stall the server forever.
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {  // e.g. the client refused our certificate
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  auto receive = [&](char* buffer, int size) {
    return ssl ? SSL_read(ssl, buffer, size)
               : static_cast<int>(::read(fd, buffer, static_cast<size_t>(size)));
  };
  auto sendAll = [&](const std::string& data) {
    if (ssl) {
      SSL_write(ssl, data.data(), static_cast<int>(data.size()));
    } else if (::send(fd, data.data(), data.size(), MSG_NOSIGNAL) < 0) {  // the client may go
      return;
    }
  };

  std::string request;
  char buffer[4096];
  // headEnd marks the first blank line and wanted the body length from Content-Length; with the
  // head ending at 100 and "Content-Length: 5", reading stops once 109 bytes are in.
  std::size_t headEnd = std::string::npos;
  std::size_t wanted = 0;
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = request.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        auto at = request.find("Content-Length: ");
        // Only a header before the blank line counts; 16 is the length of "Content-Length: ".
        if (at != std::string::npos && at < headEnd)
          wanted = std::strtoul(request.c_str() + at + 16, nullptr, 10);
      }
    }
    if (headEnd != std::string::npos && request.size() >= headEnd + 4 + wanted) break;
    int got = receive(buffer, sizeof buffer);
    // On timeout or close, whatever arrived, even nothing, is recorded as the request.
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  if (reply_.silent) {
    // The descriptor stays open until the destructor, and the server returns to accepting.
    held_.push_back(fd);
    if (ssl) SSL_free(ssl);  // the socket stays open; only the TLS state goes
    return;
  }
  // A matching page replaces the whole reply with status 200 and its body and nothing else; when
  // several match, the last one wins.
  Reply reply = reply_;
  for (const auto& [path, body] : reply_.pages) {
    // The path must sit in the request line, before the first CRLF, as in "GET /a HTTP/1.1".
    if (request.find(" " + path + " HTTP/1.1\r\n") < request.find("\r\n")) reply = {200, body};
  }
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\n";
  // Without a length, the "Connection: close" and closing the socket mark the body's end.
  if (!reply.unsized) response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  response += "Connection: close\r\n";
  for (std::string line : reply.headerLines) {
    // Only the first "$PORT" of each line is replaced; the line is a copy, so reply_ keeps the
    // placeholder.
    if (auto at = line.find("$PORT"); at != std::string::npos)
      line.replace(at, 5, std::to_string(port_));
    response += line + "\r\n";
  }
  response += "\r\n" + reply.body;
  sendAll(response);
  if (ssl) {
    // Sends close_notify so the client sees an orderly TLS end before the socket closes.
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::close(fd);
}

// Once the socket is closed nothing listens on the port it was given.
int closedLoopbackPort() {
  int port = 0;
  int fd = listenOnLoopback(port);
  ::close(fd);
  return port;
}

}  // namespace corvane::net::testing

#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace corvane::net::testing {

// A self-signed certificate for 127.0.0.1 and "localhost", with its key, made in memory, and
// its certificate written as a PEM file (the CA file a client must trust). Without
// subject-alternative names it names its host only in its common name, "127.0.0.1".
class SelfSignedCertificate {
 public:
  enum class Names { subjectAltNames, commonNameOnly };
  explicit SelfSignedCertificate(const std::filesystem::path& pemFile,
                                 Names names = Names::subjectAltNames);
  ~SelfSignedCertificate();
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  bool ok() const { return context_ != nullptr; }
  SSL_CTX* serverContext() const { return context_; }
  const std::filesystem::path& pemFile() const { return pemFile_; }

 private:
  std::filesystem::path pemFile_;
  SSL_CTX* context_ = nullptr;
};

// A tiny HTTP/1.1 server on 127.0.0.1 with a free port, for the real transport's tests. It
// answers every connection with the same scripted reply (and "Connection: close"), or, when
// the reply is silent, reads the request and never answers. Optionally speaks TLS.
class LoopbackServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::string> headerLines = {};  // "Name: value"; "$PORT" stands for its port
    bool silent = false;
    bool unsized = false;  // no Content-Length: the body ends with the connection
    // Requests for these paths are answered 200 with the body instead of the reply above.
    std::vector<std::pair<std::string, std::string>> pages = {};
  };

  explicit LoopbackServer(Reply reply, SSL_CTX* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https) followed by `pathAndQuery`.
  std::string url(const std::string& pathAndQuery) const;
  // The requests received so far: request line and header lines, then the body, as sent.
  std::vector<std::string> requests() const;

 private:
  void serve();
  void handle(int fd);

  Reply reply_;
  SSL_CTX* tls_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  int port_ = 0;
  std::vector<int> held_;  // connections of a silent server, closed at the end
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// Binds a port on 127.0.0.1 and closes it again: connecting there is refused.
int closedLoopbackPort();

}  // namespace corvane::net::testing

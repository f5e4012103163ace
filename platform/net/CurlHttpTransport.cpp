#include "platform/net/CurlHttpTransport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/base/Check.h"
#include "platform/foundation/LazyLibrary.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::net {

// Scheme, host and port of a URL, as the transfer would connect to them: the lower-case
// scheme and host (an IPv6 address without its brackets) and the port, the scheme's own when
// the URL names none. Not in the anonymous namespace: a transfer holds one.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

namespace {

using foundation::Error;
using foundation::ErrorKind;
using foundation::makeError;

// libcurl is loaded by the first transport's worker, not when the program starts: it brings
// some thirty libraries (TLS, HTTP/2, Kerberos, LDAP...) whose loading would delay the first
// picture, and a launch draws before any answer can arrive.
foundation::LazyLibrary& curlLibrary() {
  static foundation::LazyLibrary library("libcurl.so.4");
  return library;
}
#define CURL_CALL(name) CORVANE_LAZY_FUNCTION(curlLibrary(), curl_##name)

// The TLS library libcurl itself loaded, for the one call that reaches into its contexts; by
// the time a context is made, libcurl has loaded it, so this only finds it.
foundation::LazyLibrary& sslLibrary() {
  static foundation::LazyLibrary library("libssl.so.3");
  return library;
}

// Loads and initialises libcurl once per process. A libcurl that does not load stops the
// program with the loader's reason, as it did when the program linked it.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string& unavailable = curlLibrary().load();
    CORVANE_CHECK(unavailable.empty(), unavailable);
    CURL_CALL(global_init)(CURL_GLOBAL_DEFAULT);
  });
}

// Failure texts name what happened. curl's own error buffer is not used: it can quote the
// host or the URL, and every service URL carries the API secret in its query.
Error errorFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return makeError(ErrorKind::Timeout, "HTTP request failed: timed out");
    case CURLE_COULDNT_CONNECT:
      return makeError(ErrorKind::Refused, "HTTP request failed: connection refused");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return makeError(ErrorKind::Network, "HTTP request failed: host name not found (DNS)");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return makeError(ErrorKind::Tls, std::string("HTTP request failed: TLS failure (") +
                                           CURL_CALL(easy_strerror)(code) + ")");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return makeError(ErrorKind::InvalidInput, "HTTP request failed: the URL is not usable");
    case CURLE_TOO_MANY_REDIRECTS:
      return makeError(ErrorKind::Network, "HTTP request failed: too many redirects");
    default:
      // curl_easy_strerror gives fixed texts that never hold the URL.
      return makeError(ErrorKind::Network,
                       std::string("HTTP request failed: ") + CURL_CALL(easy_strerror)(code));
  }
}

// Proxies from the environment are honoured, but never for loopback.
std::string noProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* value = std::getenv(name); value && *value) {
      list += ',';
      list += value;
      break;
    }
  }
  return list;
}

Error tooLargeError() {
  return makeError(ErrorKind::Network, "HTTP request failed: the answer is too large");
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<Origin> originOf(const char* url) {
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(CURL_CALL(url)(), CURL_CALL(url_cleanup));
  if (!parsed || CURL_CALL(url_set)(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK)
    return std::nullopt;
  auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* text = nullptr;
    if (CURL_CALL(url_get)(parsed.get(), which, &text, flags) != CURLUE_OK || !text)
      return std::nullopt;
    std::string value = lowerCase(text);
    CURL_CALL(free)(text);
    return value;
  };
  auto scheme = part(CURLUPART_SCHEME, 0);
  auto host = part(CURLUPART_HOST, 0);
  auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']')
    *host = host->substr(1, host->size() - 2);
  return Origin{std::move(*scheme), std::move(*host), std::move(*port)};
}

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr int kMaximumRedirects = 5;

}  // namespace

// One transfer in flight. Not in the anonymous namespace: the worker, a member of the
// transport, holds them.
struct CurlTransfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  bool tooLarge = false;
  std::size_t maximumBytes = kMaximumAnswerBytes;
  HttpTransport::Completion done;
  // Where the request went: a redirect is followed only to https on this host and port, and
  // the server's certificate must name this host.
  Origin origin;
  bool post = false;
  int redirects = 0;

  ~CurlTransfer() {
    if (easy) CURL_CALL(easy_cleanup)(easy);
    if (headers) CURL_CALL(slist_free_all)(headers);
  }
};

namespace {

// Decoded bytes arrive here: past the limit the transfer stops with a write error.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<CurlTransfer*>(user);
  const size_t bytes = size * count;
  if (bytes > transfer->maximumBytes - transfer->body.size()) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// Counts the bytes as they come over the wire, before decoding; the body's own limit does not
// see a compressed answer that grows slowly.
int watchReceived(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<CurlTransfer*>(user);
  if (received > static_cast<curl_off_t>(transfer->maximumBytes)) {
    transfer->tooLarge = true;
    return 1;
  }
  return 0;
}

// Called for each TLS context curl makes: the server's certificate must name the host in a
// subject-alternative name. By default a certificate without one would pass on its common
// name alone, a form certificate authorities gave up long ago.
CURLcode requireSubjectAltName(CURL*, void* context, void* user) {
  const auto* transfer = static_cast<const CurlTransfer*>(user);
  if (!sslLibrary().isLoaded()) return CURLE_SSL_CERTPROBLEM;
  X509_VERIFY_PARAM* param =
      CORVANE_LAZY_FUNCTION(sslLibrary(), SSL_CTX_get0_param)(static_cast<SSL_CTX*>(context));
  if (!param) return CURLE_SSL_CERTPROBLEM;
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  const char* host = transfer->origin.host.c_str();
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host) != 1 &&
      X509_VERIFY_PARAM_set1_host(param, host, 0) != 1)
    return CURLE_SSL_CERTPROBLEM;
  return CURLE_OK;
}

}  // namespace

struct CurlHttpTransport::Worker {
  std::mutex mutex;
  std::deque<std::pair<HttpRequest, Completion>> incoming;  // guarded by mutex
  bool stopping = false;                                    // guarded by mutex
  // Made by the worker once libcurl is loaded; set under the mutex, then never changed until
  // the transport is destroyed. Until it is there, nobody needs waking: the worker looks at
  // `incoming` and `stopping` before its first wait.
  CURLM* multi = nullptr;
  std::size_t maximumAnswerBytes = kMaximumAnswerBytes;
  std::string noProxy = noProxyList();
  std::map<CURL*, std::unique_ptr<CurlTransfer>> active;  // worker thread only
  std::thread thread;

  void run();
  // Wakes the worker from its wait. Holding the mutex.
  void wake() {
    if (multi) CURL_CALL(multi_wakeup)(multi);
  }
  void begin(HttpRequest request, Completion done);
  void finish(CURL* easy, CURLcode code);
  // For an answer that redirects to `location`: the failure that ends the transfer, or nothing
  // once the transfer is on its way there.
  std::optional<Error> redirect(CurlTransfer& transfer, long status, const std::string& location);
};

void CurlHttpTransport::Worker::begin(HttpRequest request, Completion done) {
  auto transfer = std::make_unique<CurlTransfer>();
  transfer->maximumBytes = maximumAnswerBytes;
  transfer->done = std::move(done);
  transfer->easy = CURL_CALL(easy_init)();
  CURL* easy = transfer->easy;
  if (!easy) {
    transfer->done(makeError(ErrorKind::Network, "HTTP request failed: no transfer handle"));
    return;
  }
  if (CURL_CALL(easy_setopt)(easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
    transfer->done(
        makeError(ErrorKind::InvalidInput, "HTTP request failed: the URL is not usable"));
    return;
  }
  auto origin = originOf(request.url.c_str());
  if (!origin) {
    transfer->done(
        makeError(ErrorKind::InvalidInput, "HTTP request failed: the URL is not usable"));
    return;
  }
  transfer->origin = std::move(*origin);
  transfer->post = request.method == HttpMethod::Post;
  CURL_CALL(easy_setopt)(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, not by curl, which cannot be told to stay on one host.
  CURL_CALL(easy_setopt)(easy, CURLOPT_FOLLOWLOCATION, 0L);
  CURL_CALL(easy_setopt)(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  CURL_CALL(easy_setopt)(easy, CURLOPT_NOSIGNAL, 1L);
  CURL_CALL(easy_setopt)(easy, CURLOPT_NOPROXY, noProxy.c_str());
  CURL_CALL(easy_setopt)(easy, CURLOPT_ACCEPT_ENCODING, "");
  CURL_CALL(easy_setopt)(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  CURL_CALL(easy_setopt)(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) CURL_CALL(easy_setopt)(easy, CURLOPT_CAINFO, request.caFile.c_str());
  // A libcurl over another TLS library could not be held to the rule: nothing is sent.
  if (CURL_CALL(easy_setopt)(easy, CURLOPT_SSL_CTX_FUNCTION, requireSubjectAltName) != CURLE_OK ||
      CURL_CALL(easy_setopt)(easy, CURLOPT_SSL_CTX_DATA, transfer.get()) != CURLE_OK) {
    transfer->done(
        makeError(ErrorKind::Tls, "HTTP request failed: TLS certificate checks unavailable"));
    return;
  }
  if (request.timeoutSeconds) {
    double ms = *request.timeoutSeconds * 1000.0;
    // curl reads 0 as "no timeout"; a non-positive timeout still has to time out.
    CURL_CALL(easy_setopt)(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ms >= 1.0 ? ms : 1.0));
  }
  if (request.method == HttpMethod::Post) {
    CURL_CALL(easy_setopt)(easy, CURLOPT_POST, 1L);
    CURL_CALL(easy_setopt)(easy, CURLOPT_POSTFIELDS, "");
    CURL_CALL(easy_setopt)(easy, CURLOPT_POSTFIELDSIZE, 0L);
  }
  for (const auto& field : request.headers) {
    // "Name:" with nothing after it would delete the header; "Name;" sends it empty.
    std::string line = field.value.empty() ? field.name + ";" : field.name + ": " + field.value;
    curl_slist* grown = CURL_CALL(slist_append)(transfer->headers, line.c_str());
    if (!grown) {
      transfer->done(makeError(ErrorKind::Network, "HTTP request failed: out of memory"));
      return;
    }
    transfer->headers = grown;
  }
  if (transfer->headers) CURL_CALL(easy_setopt)(easy, CURLOPT_HTTPHEADER, transfer->headers);
  CURL_CALL(easy_setopt)(easy, CURLOPT_WRITEFUNCTION, appendBody);
  CURL_CALL(easy_setopt)(easy, CURLOPT_WRITEDATA, transfer.get());
  CURL_CALL(easy_setopt)
  (easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maximumBytes));
  CURL_CALL(easy_setopt)(easy, CURLOPT_XFERINFOFUNCTION, watchReceived);
  CURL_CALL(easy_setopt)(easy, CURLOPT_XFERINFODATA, transfer.get());
  CURL_CALL(easy_setopt)(easy, CURLOPT_NOPROGRESS, 0L);
  if (CURL_CALL(multi_add_handle)(multi, easy) != CURLM_OK) {
    transfer->done(makeError(ErrorKind::Network, "HTTP request failed: could not start"));
    return;
  }
  active.emplace(easy, std::move(transfer));
}

std::optional<Error> CurlHttpTransport::Worker::redirect(CurlTransfer& transfer, long status,
                                                         const std::string& location) {
  const auto target = originOf(location.c_str());
  // Only https, and only where the request went: a redirect elsewhere could hand the bearer
  // token to another host, or take the answer over plain HTTP.
  if (!target || target->scheme != "https" || *target != transfer.origin)
    return makeError(ErrorKind::Network,
                     "HTTP request failed: redirected to another place than the service "
                     "(only https on the same host and port is followed)");
  if (++transfer.redirects > kMaximumRedirects) return errorFor(CURLE_TOO_MANY_REDIRECTS);
  if (CURL_CALL(easy_setopt)(transfer.easy, CURLOPT_URL, location.c_str()) != CURLE_OK)
    return errorFor(CURLE_URL_MALFORMAT);
  // As browsers do: 303, and 301 or 302 after a POST, continue with a GET.
  if (status == 303 || (transfer.post && (status == 301 || status == 302))) {
    transfer.post = false;
    CURL_CALL(easy_setopt)(transfer.easy, CURLOPT_HTTPGET, 1L);
  }
  transfer.body.clear();
  if (CURL_CALL(multi_add_handle)(multi, transfer.easy) != CURLM_OK)
    return makeError(ErrorKind::Network, "HTTP request failed: could not start");
  return std::nullopt;
}

void CurlHttpTransport::Worker::finish(CURL* easy, CURLcode code) {
  auto it = active.find(easy);
  if (it == active.end()) return;
  CURL_CALL(multi_remove_handle)(multi, easy);
  long status = 0;
  CURL_CALL(easy_getinfo)(easy, CURLINFO_RESPONSE_CODE, &status);
  char* location = nullptr;
  if (code == CURLE_OK && !it->second->tooLarge && isRedirect(status))
    CURL_CALL(easy_getinfo)(easy, CURLINFO_REDIRECT_URL, &location);
  // A redirect without a place to go is an answer like any other.
  if (location) {
    // A copy: the handle owns the text and may drop it when the URL changes.
    auto refused = redirect(*it->second, status, location);
    if (!refused) return;  // still in `active`, on its way again
    std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
    active.erase(it);
    transfer->done(std::move(*refused));
    return;
  }
  std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
  active.erase(it);
  if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    transfer->done(tooLargeError());
    return;
  }
  if (code != CURLE_OK) {
    transfer->done(errorFor(code));
    return;
  }
  HttpResponse response;
  response.status = static_cast<int>(status);
  char* contentType = nullptr;
  if (CURL_CALL(easy_getinfo)(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
      contentType) {
    response.contentType = contentType;
  }
  response.body = std::move(transfer->body);
  transfer->done(std::move(response));
}

void CurlHttpTransport::Worker::run() {
  initialiseCurlOnce();
  CURLM* made = CURL_CALL(multi_init)();
  CORVANE_CHECK(made, "libcurl cannot make a multi handle");
  {
    std::lock_guard lock(mutex);
    multi = made;
  }
  for (;;) {
    std::deque<std::pair<HttpRequest, Completion>> starting;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      starting.swap(incoming);
    }
    for (auto& [request, done] : starting) begin(std::move(request), std::move(done));

    int running = 0;
    CURL_CALL(multi_perform)(multi, &running);
    int left = 0;
    while (CURLMsg* message = CURL_CALL(multi_info_read)(multi, &left)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
    // Sleeps until a socket is ready, a timeout of curl's falls due, or start()/the destructor
    // wakes it.
    CURL_CALL(multi_poll)(multi, nullptr, 0, 1000, nullptr);
  }

  // Stopping: whatever has not finished completes as cancelled.
  const auto cancelled = makeError(ErrorKind::Cancelled, "HTTP request cancelled");
  for (auto& [easy, transfer] : active) {
    CURL_CALL(multi_remove_handle)(multi, easy);
    transfer->done(cancelled);
  }
  active.clear();
  std::deque<std::pair<HttpRequest, Completion>> unstarted;
  {
    std::lock_guard lock(mutex);
    unstarted.swap(incoming);
  }
  for (auto& pending : unstarted) pending.second(cancelled);
}

namespace {

// Every transport alive in the process, for endAllTransfers(). Never destroyed: a transport
// kept in a static may go after them at exit.
std::mutex& liveMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::set<CurlHttpTransport*>& live() {
  static auto* transports = new std::set<CurlHttpTransport*>;
  return *transports;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(std::size_t maximumAnswerBytes)
    : worker_(std::make_unique<Worker>()) {
  worker_->maximumAnswerBytes = maximumAnswerBytes;
  worker_->thread = std::thread([worker = worker_.get()] { worker->run(); });
  std::lock_guard lock(liveMutex());
  live().insert(this);
}

CurlHttpTransport::~CurlHttpTransport() {
  {
    std::lock_guard lock(liveMutex());
    live().erase(this);
  }
  stop();
  if (worker_->multi) CURL_CALL(multi_cleanup)(worker_->multi);
}

void CurlHttpTransport::stop() {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->stopping = true;
    worker_->wake();
  }
  if (worker_->thread.joinable()) worker_->thread.join();
}

void CurlHttpTransport::endAllTransfers() {
  std::lock_guard lock(liveMutex());
  for (CurlHttpTransport* transport : live()) transport->stop();
}

void CurlHttpTransport::start(HttpRequest request, Completion done) {
  // The network is work outside the main loop: a loop on a virtual clock waits for the answer
  // before it moves time. The note ends once the completion has run (it posts the answer to
  // the main queue), or when a transfer that never completes is dropped.
  auto inFlight =
      std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
  done = [done = std::move(done), inFlight](foundation::Result<HttpResponse> result) {
    done(std::move(result));
    inFlight->end();
  };
  {
    std::lock_guard lock(worker_->mutex);
    if (!worker_->stopping) {
      worker_->incoming.emplace_back(std::move(request), std::move(done));
      done = nullptr;
      worker_->wake();
    }
  }
  if (done) done(makeError(ErrorKind::Cancelled, "HTTP request cancelled"));
}

}  // namespace corvane::net

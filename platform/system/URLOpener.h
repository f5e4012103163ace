#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace corvane::system {

// Opens URLs on behalf of the application, by scheme. Each scheme has at most one handler,
// which answers whether it opened the URL. installDesktopHandlers() gives http and https to
// the desktop's browser (xdg-open, started directly with the URL as its only argument, never
// through a shell) when a display is present; tests register handlers of their own.
// Thread-safe; handlers run on the caller's thread.
class URLOpener {
 public:
  using Handler = std::function<bool(const std::string& url)>;

  static URLOpener& shared();

  // Replaces the handler of `scheme` (compared without regard to case).
  void registerHandler(std::string_view scheme, Handler handler);
  void removeHandler(std::string_view scheme);
  bool canOpen(std::string_view url) const;
  // False when the URL has no scheme, no handler takes its scheme, or the handler declines.
  bool open(const std::string& url) const;

  // The lower-cased scheme of `url` ("" when it has none).
  static std::string schemeOf(std::string_view url);

  void installDesktopHandlers();
  // Tests: no handlers.
  void resetForTesting();

 private:
  URLOpener() = default;
  Handler handlerFor(std::string_view url) const;

  mutable std::mutex mutex_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace corvane::system

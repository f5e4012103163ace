#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::system {

// Opens URLs on behalf of the application, by scheme. Each scheme has at most one handler,
// which answers whether it opened the URL. installDesktopHandlers() gives http and https to
// the desktop's browser and mailto to the desktop's mail program, when there is one (both
// through xdg-open, started directly with the URL as its only argument, never through a
// shell), when a display is present; tests register handlers of their own.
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

  // Which desktop program takes links of a scheme ("thunderbird.desktop"); nullopt for none.
  using ProgramLookup = std::function<std::optional<std::string>(std::string_view scheme)>;

  void installDesktopHandlers();
  // The same with the desktop given: whether it has a display, how it finds the program of a
  // scheme, and how a URL is handed to that program (tests).
  void installDesktopHandlers(bool hasDisplay, const ProgramLookup& lookup, Handler launch);
  // Links of `scheme` ("appstore://host/path?q") open as their https form
  // ("https://host/path?q") with the https handler of the moment: the store's pages open as web
  // pages where there is no store program.
  void registerWebFallback(std::string_view scheme);
  // The desktop's program for `scheme`, as xdg-mime reports it.
  static std::optional<std::string> desktopProgramFor(std::string_view scheme);
  // Tests: no handlers.
  void resetForTesting();

 private:
  URLOpener() = default;
  Handler handlerFor(std::string_view url) const;

  mutable std::mutex mutex_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace corvane::system
